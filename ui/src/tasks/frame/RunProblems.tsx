import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import type { RunProblem } from './runProblemTexts';

/** The runs of the last Run that went wrong on the server, each with the last lines it printed. */
export function RunProblems({ problems }: { problems: readonly RunProblem[] }) {
  return (
    <Box
      data-testid="run-problems"
      sx={{ mx: 3, mb: 1, maxHeight: '40vh', overflowY: 'auto' }}
      tabIndex={0}
      aria-label="Run problems"
    >
      {problems.map((problem, index) => (
        <Alert key={index} severity="error" sx={{ mb: 1, '& .MuiAlert-message': { minWidth: 0 } }}>
          {problem.run !== '' && <strong>{problem.run}: </strong>}
          {problem.text}
          {problem.lines.length > 0 && (
            <Box
              component="pre"
              sx={{ m: 0, mt: 1, whiteSpace: 'pre-wrap', wordBreak: 'break-word', fontSize: 12 }}
            >
              {problem.lines.join('\n')}
            </Box>
          )}
        </Alert>
      ))}
    </Box>
  );
}
