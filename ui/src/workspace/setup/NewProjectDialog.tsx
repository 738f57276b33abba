import { zodResolver } from '@hookform/resolvers/zod';
import Stack from '@mui/material/Stack';
import TextField from '@mui/material/TextField';
import { Tooltip } from '../../shared/widgets/Tooltip';
import { useQueryClient } from '@tanstack/react-query';
import { type KeyboardEvent, useState } from 'react';
import { useForm } from 'react-hook-form';
import { projectListKey } from '../contentsPolling';
import { FormTextField } from '../../shared/widgets/FormTextField';
import { createProject } from './newProject';
import {
  DUPLICATE_PROJECT_MESSAGE,
  type NewProjectForm,
  newProjectFormSchema,
} from './newProjectForm';
import { SetupDialog } from './SetupDialog';
import { useServerConnection } from '../connectionContext';

const emptyForm: NewProjectForm = { projectPath: '' };

/** Creates a project folder at the root of the saved server and makes it the current project. */
export function NewProjectDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const queryClient = useQueryClient();
  const connection = useServerConnection();
  const [isDuplicate, setIsDuplicate] = useState<boolean | null>(null);
  const [failed, setFailed] = useState(false);
  const [busy, setBusy] = useState(false);
  const { control, getValues, reset, trigger, formState } = useForm<NewProjectForm>({
    resolver: zodResolver(newProjectFormSchema),
    mode: 'onChange',
    defaultValues: emptyForm,
  });
  const enabled = !busy && (failed || (formState.isValid && isDuplicate !== true));

  const opening = () => {
    reset(emptyForm);
    setIsDuplicate(null);
    setFailed(false);
  };

  const create = async () => {
    const name = getValues('projectPath');
    setBusy(true);
    try {
      const outcome = await createProject(connection, name);
      if (outcome === 'duplicate') setIsDuplicate(true);
      if (outcome === 'failed') setFailed(true);
      if (outcome !== 'created') return;
      await queryClient.refetchQueries({ queryKey: projectListKey(connection.serverUrl) });
      onClose();
    } finally {
      setBusy(false);
    }
  };

  // In the error state the button stays enabled, yet a name that breaks a rule is never sent.
  const press = () => {
    if (!enabled) return;
    if (formState.isValid) void create();
    else void trigger();
  };

  // Enter anywhere in the dialog acts as the button, the close cross included.
  const keyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    press();
  };

  return (
    <SetupDialog
      open={open}
      title="New Project"
      titleFailed={failed}
      failed={failed}
      busy={busy}
      buttonDisabled={!enabled}
      onOpening={opening}
      onClose={onClose}
      onSubmit={press}
      onKeyDown={keyDown}
    >
      <Stack spacing={2} sx={{ pt: 5 }}>
        <Tooltip
          title="The path your project will be created."
          open
          arrow
          placement="top"
          slotProps={{ popper: { disablePortal: true } }}
        >
          <TextField
            label="Project path"
            value="GPU Server:/"
            slotProps={{ htmlInput: { readOnly: true } }}
            fullWidth
          />
        </Tooltip>
        <FormTextField
          name="projectPath"
          control={control}
          autoFocus
          label="Name"
          placeholder="Set your project name"
          failed={isDuplicate === true}
          note={isDuplicate === true ? DUPLICATE_PROJECT_MESSAGE : undefined}
          onEdit={() => setIsDuplicate(null)}
        />
      </Stack>
    </SetupDialog>
  );
}
