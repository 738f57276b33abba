import Box from '@mui/material/Box';
import { Tooltip } from '../../shared/widgets/Tooltip';
import Typography from '@mui/material/Typography';
import type { SvgIconProps } from '@mui/material/SvgIcon';
import type { ComponentType } from 'react';
import { statusDisplay } from '../../shared/vocabulary';
import { BenchmarkMarkIcon, ConvertMarkIcon } from '../../shared/widgets/icons';
import type { ModelNode } from './modelTreeData';
import { MiddleCutText } from '../../shared/widgets/MiddleCutText';
import { StatusDot } from '../../shared/widgets/StatusDot';

function Mark({
  status,
  Icon,
  label,
}: {
  status: string | null;
  Icon: ComponentType<SvgIconProps>;
  label: string;
}) {
  if (status === null) return null;
  const colour = statusDisplay(status)?.colour;
  return (
    <Icon
      aria-label={`${label} ${status}`}
      data-testid={`${label}-mark`}
      sx={{ fontSize: 14, flexShrink: 0, color: colour }}
    />
  );
}

/** A model row: status dot, name, then the marks of its latest conversion and benchmark. */
export function ModelItemLabel({ node }: { node: ModelNode }) {
  const display = statusDisplay(node.status);
  return (
    <Tooltip title={node.path} placement="top" arrow followCursor>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, minWidth: 0 }}>
        {display && <StatusDot colour={display.colour} />}
        {/* Names of one model's compressions differ at their end, so that end stays shown. */}
        <Typography sx={{ fontSize: 14, flex: 1, minWidth: 0, overflow: 'hidden' }}>
          <MiddleCutText text={node.name} wholeOnHover={false} />
        </Typography>
        <Mark status={node.convertStatus} Icon={ConvertMarkIcon} label="conversion" />
        <Mark status={node.benchmarkStatus} Icon={BenchmarkMarkIcon} label="benchmark" />
      </Box>
    </Tooltip>
  );
}
