import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Link from '@mui/material/Link';
import Typography from '@mui/material/Typography';
import { type ReactNode, useState } from 'react';
import { logFailure } from '../../bridge/errors';
import { warningMessages } from '../../shared/texts';
import type { TaskType } from '../../shared/vocabulary';
import { BreakableName } from '../../shared/widgets/BreakableName';
import { ConfirmDialog } from '../../shared/widgets/ConfirmDialog';
import { ErrorDialog, type ErrorTexts } from '../../shared/widgets/ErrorDialog';
import { palette } from '../../shared/widgets/palette';
import { DownloadIcon, VisualizeIcon } from '../../shared/widgets/taskIcons';
import { showWarningToast } from '../../shared/widgets/WarningToast';
import { errorTexts } from '../../workspace/errorTexts';
import type { ErrorDetail } from '../../workspace/resultRecords';
import type { ModelInfo, SelectedModelInfo } from '../../workspace/selection';
import { useTaskPresetRecord } from '../frame/taskPresetRecord';
import { visualizeSelectedModel } from '../frame/visualizationSender';
import { useCurrentProject } from '../../workspace/contentsPollingHooks';
import { type ExperimentActions, ExperimentsPanel, hasExperiments } from './ExperimentsPanel';
import { NewTaskMenu } from './NewTaskMenu';
import { TrainHistory } from './TrainHistory';
import { usePathSelection } from './usePathSelection';
import { useResultDeletion } from './useResultDeletion';
import { useTaskWindows } from './useTaskWindows';
import { lazyDialog } from '../../shared/widgets/lazyDialog';

const BenchmarkDeviceDialog = lazyDialog(
  () => import('./BenchmarkDeviceDialog'),
  'BenchmarkDeviceDialog',
);
const DownloadDialog = lazyDialog(() => import('./DownloadDialog'), 'DownloadDialog');

interface ShownError extends ErrorTexts {
  /** Whose window "Try again" opens. */
  task: TaskType;
}

function Heading({ children }: { children: ReactNode }) {
  return (
    <Typography component="h2" sx={{ fontSize: 18, fontWeight: 600, mt: 4, mb: 1.5 }}>
      {children}
    </Typography>
  );
}

/** The detail view of the selected model: its training, its experiments and its next tasks. */
export function ModelDetail({
  selection,
  modelInfo,
}: {
  selection: SelectedModelInfo;
  modelInfo: ModelInfo;
}) {
  const displayPath = modelInfo.paths.display_path;
  const selectPath = usePathSelection();
  const tasks = useTaskWindows();
  const deletion = useResultDeletion();
  const currentProject = useCurrentProject();
  // The window, or the open window's fresh record; the main window then follows that model.
  const visualize = () => {
    visualizeSelectedModel(currentProject).catch(
      logFailure('Opening the visualization window failed'),
    );
  };
  const [menuOpen, setMenuOpen] = useState(false);
  const [deviceDialogOpen, setDeviceDialogOpen] = useState(false);
  const [downloadOpen, setDownloadOpen] = useState(false);
  // Kept after closing, so the texts stay while the dialog fades out.
  const [shownError, setShownError] = useState<ShownError | null>(null);
  const [errorOpen, setErrorOpen] = useState(false);

  const showError = (task: TaskType, detail: ErrorDetail | undefined) => {
    // A task error without its record opens nothing.
    if (!detail) return;
    setShownError({ task, ...errorTexts(detail) });
    setErrorOpen(true);
  };
  const onPathClick = (path: string) => {
    selectPath(path).catch(logFailure(`Selecting ${path} failed`));
  };
  const chooseTask = (task: TaskType) => {
    const outcome = tasks.startFromMenu(task);
    if (outcome === 'chooseDevice') setDeviceDialogOpen(true);
    if (outcome !== 'refused') setMenuOpen(false);
  };
  const download = () => {
    if (modelInfo.status === 'completed') setDownloadOpen(true);
    else showWarningToast(warningMessages.download);
  };
  const experimentActions: ExperimentActions = {
    onPathClick,
    onRetrain: (record) => {
      useTaskPresetRecord.getState().setSelectedCompressInfo(record);
      tasks.openTask('retrain');
    },
    onErrorLog: (task, record) => showError(task, record.error_detail),
    onDeleteConversion: deletion.askToDeleteConversion,
    onDeleteBenchmark: deletion.askToDeleteBenchmark,
  };

  return (
    <Box data-testid="model-detail" sx={{ px: 4, pt: 3, pb: 16 }}>
      <Box component="header" sx={{ display: 'flex', alignItems: 'center', gap: 1.5 }}>
        {/* The one place the whole path shows: it wraps rather than being cut. */}
        <Typography variant="h6" component="h1" sx={{ flex: 1, minWidth: 0, fontWeight: 600 }}>
          <BreakableName text={displayPath} />
        </Typography>
        <Button variant="outlined" startIcon={<DownloadIcon />} onClick={download}>
          Download
        </Button>
        <Button variant="contained" startIcon={<VisualizeIcon />} onClick={visualize}>
          Visualize
        </Button>
      </Box>

      <Heading>Train History</Heading>
      <TrainHistory
        modelInfo={modelInfo}
        onPathClick={onPathClick}
        onStatusError={() =>
          showError(
            modelInfo.task_type === 'compress' ? 'compress' : 'train',
            modelInfo.error_detail,
          )
        }
      />

      <Heading>Experiments</Heading>
      {hasExperiments(selection) ? (
        <ExperimentsPanel
          selection={selection}
          selectedPath={displayPath}
          actions={experimentActions}
        />
      ) : (
        <Box data-testid="no-experiments" sx={{ py: 2 }}>
          <Typography sx={{ color: palette.gray[700] }}>
            Experiments have not been created.
          </Typography>
          <Link component="button" underline="always" onClick={() => setMenuOpen(true)}>
            Optimizing model
          </Link>
        </Box>
      )}

      <NewTaskMenu
        open={menuOpen}
        onOpen={() => setMenuOpen(true)}
        onClose={() => setMenuOpen(false)}
        onChoose={chooseTask}
      />
      <BenchmarkDeviceDialog
        open={deviceDialogOpen}
        availableOptions={modelInfo.available_options}
        onClose={() => setDeviceDialogOpen(false)}
        onChoose={tasks.convertForDevice}
      />
      <DownloadDialog
        open={downloadOpen}
        onClose={() => setDownloadOpen(false)}
        modelInfo={modelInfo}
        convertInfo={selection.convertInfo}
      />
      <ErrorDialog
        open={errorOpen}
        errorTitle={shownError?.errorTitle ?? ''}
        errorSubTitle={shownError?.errorSubTitle ?? ''}
        errorDetail={shownError?.errorDetail ?? ''}
        onTryAgain={() => {
          if (shownError) tasks.openTask(shownError.task);
        }}
        onClose={() => setErrorOpen(false)}
      />
      <ConfirmDialog
        open={deletion.isOpen}
        content={deletion.content}
        target={deletion.targetPath}
        onClose={deletion.closeConfirm}
        onConfirm={() => {
          void deletion.confirmDelete();
        }}
      />
    </Box>
  );
}
