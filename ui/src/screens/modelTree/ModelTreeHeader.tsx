import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import IconButton from '@mui/material/IconButton';
import { Tooltip } from '../../shared/widgets/Tooltip';
import { palette } from '../../shared/widgets/palette';
import { RefreshIcon } from '../../shared/widgets/icons';

export function ModelTreeHeader({
  projectPath,
  onSelectProject,
  onRefresh,
}: {
  projectPath: string;
  onSelectProject: () => void;
  onRefresh: () => void;
}) {
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', gap: 0.5, px: 1, py: 1.5 }}>
      <Button
        onClick={onSelectProject}
        sx={{
          flex: 1,
          minWidth: 0,
          justifyContent: 'flex-start',
          color: palette.white,
          fontSize: 16,
          fontWeight: 700,
        }}
      >
        <Box
          component="span"
          sx={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}
        >
          {projectPath || 'Select Project'}
        </Box>
      </Button>
      <Tooltip title="Refresh">
        <IconButton aria-label="Refresh" onClick={onRefresh} size="small">
          <RefreshIcon fontSize="small" />
        </IconButton>
      </Tooltip>
    </Box>
  );
}
