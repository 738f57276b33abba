import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import Typography from '@mui/material/Typography';
import type { KeyboardEvent } from 'react';
import { palette } from './palette';
import type { ErrorDetail } from '../../workspace/resultRecords';
import { dialogPaper } from './ConfirmDialog';
import { DialogTitleBar } from './DialogFrame';

export interface ErrorTexts {
  errorTitle: string;
  errorSubTitle: string;
  errorDetail: string;
}

/** The dialog's texts from a task's error record, each empty where the record has none. */
export function errorTexts(detail: ErrorDetail | undefined): ErrorTexts {
  return {
    errorTitle: detail?.name ?? '',
    errorSubTitle: detail?.message ?? '',
    errorDetail: detail?.data?.error_log ?? '',
  };
}

export function ErrorDialog({
  open,
  errorTitle,
  errorSubTitle,
  errorDetail,
  onTryAgain,
  onClose,
}: ErrorTexts & { open: boolean; onTryAgain: () => void; onClose: () => void }) {
  // Enter starts the task again but keeps the log in view; only the button also closes.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    onTryAgain();
  };
  return (
    <Dialog open={open} onClose={onClose} onKeyDown={onKeyDown} slotProps={dialogPaper}>
      <DialogTitleBar title={errorTitle} colour={palette.negative.default} onClose={onClose} />
      <DialogContent sx={{ height: 250, display: 'flex', flexDirection: 'column', gap: 1 }}>
        <Typography sx={{ fontSize: 16 }}>{errorSubTitle}</Typography>
        <Box
          className="custom-scrollbar"
          sx={{ flex: 1, fontSize: 12, whiteSpace: 'pre-wrap', wordBreak: 'break-word' }}
        >
          {errorDetail}
        </Box>
      </DialogContent>
      <DialogActions>
        <Button
          variant="contained"
          onClick={() => {
            onTryAgain();
            onClose();
          }}
        >
          Try again
        </Button>
      </DialogActions>
    </Dialog>
  );
}
