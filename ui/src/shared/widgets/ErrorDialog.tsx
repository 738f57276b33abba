import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Typography from '@mui/material/Typography';
import type { KeyboardEvent } from 'react';
import { DialogFrame } from './DialogFrame';
import { palette } from './palette';

/** What the dialog says: a task's error name, its message and its log. */
export interface ErrorTexts {
  errorTitle: string;
  errorSubTitle: string;
  errorDetail: string;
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
    <DialogFrame
      open={open}
      title={errorTitle}
      titleColour={palette.negative.default}
      onClose={onClose}
      onKeyDown={onKeyDown}
      smallClose
      contentSx={{ height: 250, display: 'flex', flexDirection: 'column', gap: 1 }}
      actions={
        <Button
          variant="contained"
          onClick={() => {
            onTryAgain();
            onClose();
          }}
        >
          Try again
        </Button>
      }
    >
      <Typography sx={{ fontSize: 16 }}>{errorSubTitle}</Typography>
      <Box
        className="custom-scrollbar"
        sx={{ flex: 1, fontSize: 12, whiteSpace: 'pre-wrap', wordBreak: 'break-word' }}
      >
        {errorDetail}
      </Box>
    </DialogFrame>
  );
}
