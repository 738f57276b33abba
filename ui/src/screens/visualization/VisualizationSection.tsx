import Accordion from '@mui/material/Accordion';
import AccordionDetails from '@mui/material/AccordionDetails';
import AccordionSummary from '@mui/material/AccordionSummary';
import Typography from '@mui/material/Typography';
import { type ReactNode, useId } from 'react';
import { ExpandIcon } from '../../shared/widgets/icons';

/** A section headed by its task's icon and title, opened and closed by clicking its header. */
export function VisualizationSection({
  section,
  title,
  icon,
  expanded,
  onToggle,
  children,
}: {
  section: string;
  title: string;
  icon: ReactNode;
  expanded: boolean;
  onToggle: () => void;
  children: ReactNode;
}) {
  // Its region of charts is named by its header, so each section's region has a name of its own.
  const id = useId();
  return (
    <Accordion
      data-testid={`section-${section}`}
      expanded={expanded}
      onChange={onToggle}
      disableGutters
      elevation={0}
      // The page's sections are headed at level 2, under its title; the header's button is
      // inside the heading, not the other way round.
      slotProps={{ transition: { unmountOnExit: true }, heading: { component: 'h2' } }}
      sx={{ backgroundColor: 'transparent', '&::before': { display: 'none' } }}
    >
      <AccordionSummary
        id={`${id}-header`}
        aria-controls={`${id}-content`}
        expandIcon={<ExpandIcon />}
        sx={{ px: 0 }}
      >
        {icon}
        <Typography component="span" sx={{ ml: 1, fontSize: 16, fontWeight: 700 }}>
          {title}
        </Typography>
      </AccordionSummary>
      <AccordionDetails sx={{ px: 0 }}>{children}</AccordionDetails>
    </Accordion>
  );
}
