import Box from '@mui/material/Box';
import Chip from '@mui/material/Chip';
import IconButton from '@mui/material/IconButton';
import { Tooltip } from '../../shared/widgets/Tooltip';
import { useEffect, useMemo, useState } from 'react';
import { CopyIcon } from '../../shared/widgets/CopyIcon';
import { copyText } from './clipboard';
import { ExampleCodeHint } from './ExampleCodeHint';
import { highlightPython, nordColours } from './codeHighlight';
import { maskPassword } from './passwordMask';

export const COPIED_SHOWN_MS = 1000;
export const COPY_FAILED_SHOWN_MS = 4000;
export const copyFailedText = 'Could not copy. Select the code and press Ctrl+C.';

type CopyState = 'idle' | 'copied' | 'failed';

export interface ExampleCodeViewProps {
  /** The plain script, generated from the form record with the password masked. */
  code: string;
  /** The panel's width; without it the view takes its natural width. */
  width?: number | string;
}

/** The script a task page would run, coloured, read-only and copyable. */
export function ExampleCodeView({ code, width }: ExampleCodeViewProps) {
  const shown = useMemo(() => maskPassword(code), [code]);
  const segments = useMemo(() => highlightPython(shown), [shown]);
  const [copyState, setCopyState] = useState<CopyState>('idle');
  const [panel, setPanel] = useState<HTMLElement | null>(null);

  useEffect(() => {
    if (copyState === 'idle') return;
    const timer = setTimeout(
      () => setCopyState('idle'),
      copyState === 'copied' ? COPIED_SHOWN_MS : COPY_FAILED_SHOWN_MS,
    );
    return () => clearTimeout(timer);
  }, [copyState]);

  const copy = () => {
    if (shown === '') return;
    void copyText(shown).then((copied) => setCopyState(copied ? 'copied' : 'failed'));
  };

  return (
    <Box ref={setPanel} sx={{ position: 'relative', width }}>
      <ExampleCodeHint target={panel} />
      <Box
        component="pre"
        data-testid="example-code"
        // A region that scrolls must be reachable by keys to be scrolled by them.
        tabIndex={0}
        aria-label="Example code"
        className="custom-scrollbar"
        sx={{
          m: 0,
          p: 2,
          height: 240,
          boxSizing: 'border-box',
          overflow: 'auto',
          borderRadius: 2,
          bgcolor: 'background.default',
          color: nordColours.text,
          fontFamily: 'monospace',
          fontSize: 14,
          lineHeight: 1.5,
          whiteSpace: 'pre',
        }}
      >
        <code>
          {segments.map((segment, index) => (
            <span key={index} style={{ color: segment.colour }}>
              {segment.text}
            </span>
          ))}
        </code>
      </Box>
      <Box
        sx={{
          position: 'absolute',
          top: 8,
          right: 16,
          display: 'flex',
          alignItems: 'center',
          gap: 1,
        }}
      >
        {copyState === 'failed' && (
          <Chip role="alert" size="small" color="warning" label={copyFailedText} />
        )}
        {copyState === 'copied' ? (
          <Chip size="small" color="primary" label="Copied!" />
        ) : (
          <Tooltip title="Copy">
            <span>
              <IconButton
                aria-label="Copy"
                size="small"
                disabled={shown === ''}
                onClick={copy}
                sx={{ color: nordColours.text }}
              >
                <CopyIcon fontSize="small" />
              </IconButton>
            </span>
          </Tooltip>
        )}
      </Box>
    </Box>
  );
}
