// Stand-ins for the screens that are built on top of this bootstrap; each keeps the route's
// test hook so that whole-app tests can already follow the start-up paths.
import Box from '@mui/material/Box';
import Typography from '@mui/material/Typography';

function Placeholder({ testId, title }: { testId: string; title: string }) {
  return (
    <Box data-testid={testId} sx={{ p: 3 }}>
      <Typography variant="h5" component="h1">
        {title}
      </Typography>
    </Box>
  );
}

export function WelcomePage() {
  return <Placeholder testId="welcome-page" title="Welcome" />;
}

export function TaskPage({ task }: { task: string }) {
  return <Placeholder testId="task-page" title={task} />;
}

export function VisualizationPage() {
  return <Placeholder testId="visualization-page" title="Visualization" />;
}
