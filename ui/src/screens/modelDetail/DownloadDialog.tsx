import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import LinearProgress from '@mui/material/LinearProgress';
import Typography from '@mui/material/Typography';
import { type ReactNode, useEffect, useMemo, useState } from 'react';
import { BusyOverlay } from '../../shared/widgets/BusyOverlay';
import { DialogFrame } from '../../shared/widgets/DialogFrame';
import { CheckIcon } from '../../shared/widgets/icons';
import { palette } from '../../shared/widgets/palette';
import { showSuccessToast } from '../../shared/widgets/WarningToast';
import { useServerConnection } from '../../workspace/connectionContext';
import { getContents } from '../../workspace/jupyterClient';
import type { FolderRecord, ModelInfo } from '../../workspace/selection';
import {
  allChecked,
  byteText,
  convertedOptions,
  type DownloadOption,
  modelFileOption,
  toggleAll,
} from './downloadOptions';
import { type Download, useDownloads } from './useDownloads';

export const DOWNLOAD_DIALOG_WIDTH = 500;

/** The model folder's ONNX file, listed on the server; null while unknown or when there is none. */
function useModelFileOption(open: boolean, displayPath: string): DownloadOption | null {
  const connection = useServerConnection();
  const [listed, setListed] = useState<{ path: string; option: DownloadOption | null } | null>(
    null,
  );
  useEffect(() => {
    if (!open) return undefined;
    // A listing no longer wanted (the dialog closed, another model) is cancelled.
    const abort = new AbortController();
    void getContents({ connection, path: displayPath, signal: abort.signal })
      .then((folder) => (Array.isArray(folder.content) ? modelFileOption(folder.content) : null))
      .catch(() => null)
      .then((option) => {
        if (!abort.signal.aborted) setListed({ path: displayPath, option });
      });
    return () => {
      abort.abort();
    };
  }, [open, displayPath, connection]);
  return listed?.path === displayPath ? listed.option : null;
}

function OptionChip({
  option,
  checked,
  disabled,
  onToggle,
}: {
  option: DownloadOption;
  checked: boolean;
  disabled: boolean;
  onToggle: () => void;
}) {
  return (
    <Chip
      role="checkbox"
      aria-checked={checked}
      label={option.label}
      title={option.value}
      icon={checked ? <CheckIcon /> : undefined}
      variant={checked ? 'filled' : 'outlined'}
      color={checked ? 'primary' : 'default'}
      disabled={disabled}
      onClick={onToggle}
    />
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Box component="section" aria-label={title} sx={{ mt: 2 }}>
      <Typography sx={{ fontSize: 14, color: palette.gray[700], mb: 1 }}>{title}</Typography>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 1 }}>{children}</Box>
    </Box>
  );
}

function progressText(download: Download): string {
  if (download.total === null) return byteText(download.received);
  return `${byteText(download.received)} of ${byteText(download.total)}`;
}

function DownloadLine({ download }: { download: Download }) {
  const { total, received, state } = download;
  const percent = total ? Math.min(100, (received / total) * 100) : 0;
  return (
    <Box data-testid="download" data-state={state} sx={{ mt: 1.5 }}>
      <Typography sx={{ fontSize: 13, fontWeight: 500 }}>{download.label}</Typography>
      {state === 'running' && (
        <>
          <LinearProgress
            variant={total ? 'determinate' : 'indeterminate'}
            value={percent}
            sx={{ my: 0.5 }}
          />
          <Typography
            data-testid="download-progress"
            sx={{ fontSize: 12, color: palette.gray[700] }}
          >
            {progressText(download)}
          </Typography>
        </>
      )}
      {state === 'saved' && (
        <Typography
          data-testid="download-path"
          sx={{ fontSize: 12, color: palette.positive.default, wordBreak: 'break-all' }}
        >
          Saved as {download.path}
        </Typography>
      )}
      {state === 'failed' && (
        <Typography
          data-testid="download-error"
          role="alert"
          sx={{ fontSize: 12, color: palette.negative[300], wordBreak: 'break-word' }}
        >
          {download.error}
        </Typography>
      )}
    </Box>
  );
}

/** "Saved as /home/u/Downloads/best.onnx and /home/u/Downloads/model_1.trt". */
function savedText(saved: Download[]): string {
  const paths = saved.map((download) => download.path ?? download.label);
  const listed =
    paths.length === 1
      ? paths[0]
      : `${paths.slice(0, -1).join(', ')} and ${paths[paths.length - 1]}`;
  return `Saved as ${listed}`;
}

/**
 * Downloads the model's ONNX file and its converted files into the downloads folder. Each file
 * shows its progress while it arrives. When all are saved the dialog closes and a toast says
 * where; when any failed it stays open with each file's outcome, the failed ones chosen again.
 */
export function DownloadDialog({
  open,
  onClose,
  modelInfo,
  convertInfo,
}: {
  open: boolean;
  onClose: () => void;
  modelInfo: ModelInfo;
  convertInfo: FolderRecord[] | undefined;
}) {
  const connection = useServerConnection();
  const displayPath = modelInfo.paths.display_path;
  const modelOption = useModelFileOption(open, displayPath);
  const converted = useMemo(() => convertedOptions(convertInfo), [convertInfo]);
  const offered = useMemo(
    () => (modelOption ? [modelOption, ...converted] : converted),
    [modelOption, converted],
  );
  const [checked, setChecked] = useState<ReadonlySet<string>>(new Set());
  const { downloads, isDownloading, start, clear } = useDownloads();

  // A refreshed listing keeps the choices that are still offered.
  const chosen = offered.filter((option) => checked.has(option.value));

  const toggle = (value: string) => {
    const next = new Set(checked);
    if (next.has(value)) next.delete(value);
    else next.add(value);
    setChecked(next);
  };
  const close = () => {
    if (!isDownloading) onClose();
  };
  const modelSection = modelInfo.task_type === 'compress' ? 'Compressed model' : 'Trained model';
  const isAll = allChecked(offered, checked);

  return (
    <>
      <DialogFrame
        open={open}
        title="Download"
        titleColour={palette.white}
        onClose={close}
        onOpening={() => {
          // Each opening starts with nothing checked and no outcome.
          setChecked(new Set());
          clear();
        }}
        width={DOWNLOAD_DIALOG_WIDTH}
        smallClose
        actions={
          <>
            <Button variant="outlined" onClick={close} disabled={isDownloading}>
              Cancel
            </Button>
            <Button
              variant="contained"
              disabled={chosen.length === 0 || isDownloading}
              onClick={() => {
                void start(chosen, connection).then((ended) => {
                  if (ended.length === 0) return;
                  const failed = ended.filter((download) => download.state === 'failed');
                  if (failed.length === 0) {
                    showSuccessToast(savedText(ended));
                    onClose();
                  } else {
                    // What was saved is not offered again; "Ok" retries the rest.
                    setChecked(new Set(failed.map((download) => download.value)));
                  }
                });
              }}
            >
              Ok
            </Button>
          </>
        }
      >
        <Button
          size="small"
          variant={isAll ? 'contained' : 'outlined'}
          aria-pressed={isAll}
          disabled={isDownloading || offered.length === 0}
          onClick={() => setChecked(toggleAll(offered, checked))}
          sx={{ borderRadius: 999 }}
        >
          All
        </Button>
        <Section title={modelSection}>
          {modelOption ? (
            <OptionChip
              option={modelOption}
              checked={checked.has(modelOption.value)}
              disabled={isDownloading}
              onToggle={() => toggle(modelOption.value)}
            />
          ) : (
            <Typography sx={{ fontSize: 13, color: palette.gray[800] }}>
              No ONNX file in this model folder.
            </Typography>
          )}
        </Section>
        {converted.length > 0 && (
          <Section title="Converted model">
            {converted.map((option) => (
              <OptionChip
                key={option.value}
                option={option}
                checked={checked.has(option.value)}
                disabled={isDownloading}
                onToggle={() => toggle(option.value)}
              />
            ))}
          </Section>
        )}
        {downloads.length > 0 && (
          <Box data-testid="downloads" sx={{ mt: 2 }}>
            {downloads.map((download) => (
              <DownloadLine key={download.id} download={download} />
            ))}
          </Box>
        )}
      </DialogFrame>
      <BusyOverlay open={open && isDownloading} testId="download-busy" />
    </>
  );
}
