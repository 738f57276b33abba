import Button from '@mui/material/Button';
import Chip from '@mui/material/Chip';
import List from '@mui/material/List';
import ListItem from '@mui/material/ListItem';
import ListItemButton from '@mui/material/ListItemButton';
import ListItemText from '@mui/material/ListItemText';
import { type KeyboardEvent, useState } from 'react';
import { palette } from '../../shared/widgets/palette';
import { useContentsStore } from '../../workspace/contentsModel';
import { hasServer } from '../../workspace/connection';
import { useProjectListState, useRefreshAllContents } from '../../workspace/contentsPollingHooks';
import { useSettingsStore } from '../../workspace/settingsStore';
import { DialogFrame } from '../../shared/widgets/DialogFrame';
import { logFailure } from '../../bridge/errors';

/** Switches the app to another project folder on the same server. */
export function SelectProjectDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { projectList } = useProjectListState();
  const projectPath = useSettingsStore((state) => state.config?.projectPath) ?? '';
  const refresh = useRefreshAllContents();
  const [chosen, setChosen] = useState(projectPath);
  const canChoose = chosen !== '' && chosen !== projectPath;
  const serverSet = useSettingsStore((state) => hasServer(state.config));
  const emptyText = !serverSet
    ? 'No server is set'
    : projectList === null || projectList?.length === 0
      ? 'No project folders on this server'
      : null;

  const opening = () => {
    setChosen(projectPath);
    // The list may be stale: projects come and go on the server outside the app.
    refresh(false, 'join').catch(logFailure('Fetching the project list failed'));
  };

  const choose = async (project = chosen) => {
    if (project === '' || project === projectPath) return;
    try {
      await useSettingsStore.getState().saveConfigInfo({ projectPath: project });
    } catch (error) {
      logFailure('Saving the chosen project failed')(error);
      return;
    }
    useContentsStore.getState().setSelectedPath(null);
    onClose();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    void choose();
  };

  return (
    <DialogFrame
      open={open}
      title="Select Project Folder"
      titleColour={palette.primary.default}
      onClose={onClose}
      onOpening={opening}
      onKeyDown={onKeyDown}
      smallClose
      actions={
        <Button variant="contained" disabled={!canChoose} onClick={() => void choose()}>
          OK
        </Button>
      }
    >
      <List
        className="custom-scrollbar"
        aria-label="Projects"
        sx={{ height: 300, backgroundColor: palette.black[600], borderRadius: 1 }}
      >
        {emptyText !== null && (
          <ListItem>
            <ListItemText
              primary={emptyText}
              slotProps={{ primary: { sx: { color: palette.gray[700] } } }}
            />
          </ListItem>
        )}
        {(projectList ?? []).map((name) => (
          <ListItem key={name} disablePadding>
            <ListItemButton
              selected={name === chosen}
              disabled={name === projectPath}
              onClick={() => setChosen(name)}
              // Enter on a project picks it at once; the dialog's own Enter would still see the
              // choice from before this key.
              onKeyDown={(event) => {
                if (event.key !== 'Enter') return;
                event.preventDefault();
                event.stopPropagation();
                setChosen(name);
                void choose(name);
              }}
            >
              <ListItemText primary={name} />
              {name === projectPath && <Chip size="small" label="current" />}
            </ListItemButton>
          </ListItem>
        ))}
      </List>
    </DialogFrame>
  );
}
