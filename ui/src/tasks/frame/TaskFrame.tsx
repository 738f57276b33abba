import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import IconButton from '@mui/material/IconButton';
import { Tooltip } from '../../shared/widgets/Tooltip';
import Typography from '@mui/material/Typography';
import type { ReactNode } from 'react';
import { host } from '../../bridge/host';
import { logFailure } from '../../bridge/errors';
import { BusyOverlay } from '../../shared/widgets/BusyOverlay';
import { ArrowIcon, GuideIcon } from '../../shared/widgets/icons';
import { palette } from '../../shared/widgets/palette';
import { taskFacts, type TaskType } from '../../shared/taskFacts';
import { openDocumentationPage } from './documentation';
import { RunProblems } from './RunProblems';
import { STILL_WAITING_TEXT } from './runProblemTexts';
import type { TaskRunPlan } from './useTaskRun';
import { useTaskRun } from './useTaskRun';
import { useTerminalCleanUp } from './useTerminalCleanUp';

function closeThisWindow(): void {
  const windows = host().window;
  windows.close(windows.label).catch(logFailure('Closing the task window failed'));
}

/**
 * The frame around every task form: title and documentation link, the scrolling form with its
 * example code, Cancel and Run, and the busy cover while terminals are cleaned up or a run starts.
 */
export function TaskFrame({
  task,
  icon,
  runEnabled,
  prepareRun,
  children,
}: {
  task: TaskType;
  icon?: ReactNode;
  /** The form is valid. */
  runEnabled: boolean;
  /** The page's part of Run; throws to stop it (the window stays). */
  prepareRun: () => TaskRunPlan | Promise<TaskRunPlan>;
  children: ReactNode;
}) {
  const cleaning = useTerminalCleanUp();
  const { running, waiting, failure, problems, run } = useTaskRun(task);
  return (
    <Box
      component="main"
      data-testid="task-page"
      data-task={task}
      sx={{
        position: 'fixed',
        inset: 0,
        display: 'flex',
        flexDirection: 'column',
        backgroundColor: palette.black[500],
      }}
    >
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5, px: 3, py: 2 }}>
        {icon}
        <Typography variant="h5" component="h1" sx={{ flex: 1, fontWeight: 700 }}>
          {taskFacts[task].title}
        </Typography>
        <Tooltip title="Documentation">
          <IconButton
            aria-label="Documentation"
            onClick={() => openDocumentationPage(taskFacts[task].docsPage)}
          >
            <GuideIcon />
          </IconButton>
        </Tooltip>
      </Box>
      <Box className="custom-scrollbar" sx={{ flex: 1, overflowY: 'auto', px: 3, pb: 2 }}>
        {children}
      </Box>
      {failure !== null && (
        <Alert severity="error" data-testid="run-failure" sx={{ mx: 3, mb: 1 }}>
          {failure}
        </Alert>
      )}
      {problems.length > 0 && <RunProblems problems={problems} />}
      {waiting && (
        <Alert severity="info" data-testid="run-waiting" sx={{ mx: 3, mb: 1 }}>
          {STILL_WAITING_TEXT}
        </Alert>
      )}
      <Box sx={{ display: 'flex', justifyContent: 'flex-end', gap: 1.5, px: 3, py: 2 }}>
        <Button variant="outlined" onClick={closeThisWindow}>
          Cancel
        </Button>
        <Button
          variant="contained"
          endIcon={<ArrowIcon />}
          disabled={!runEnabled || running}
          onClick={() => void run(prepareRun)}
        >
          Run
        </Button>
      </Box>
      <BusyOverlay open={cleaning || (running && !waiting)} />
    </Box>
  );
}
