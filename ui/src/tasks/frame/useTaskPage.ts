// What every task page is built on: its form (validated on change by the task's schema), the
// handshake that fills it from the main window's preset, the example code shown below it and the
// plan its Run hands the frame. The page adds only its fields and their rules.

import { zodResolver } from '@hookform/resolvers/zod';
import { useMemo, useState } from 'react';
import {
  type DefaultValues,
  type FieldValues,
  useForm,
  type UseFormReturn,
  useWatch,
} from 'react-hook-form';
import { logFailure } from '../../bridge/errors';
import type { TaskType } from '../../shared/taskFacts';
import { useServerConnection } from '../../workspace/connectionContext';
import { useSettingsStore } from '../../workspace/settingsStore';
import { existingFolders, RunRefusal, takenFoldersText } from './outputFolders';
import type { TaskDefinition } from './taskDefinitions';
import { useTaskHandshake } from './taskHandshake';
import type { TaskRunPlan } from './useTaskRun';

export interface TaskPageOptions<Preset, Form> {
  /** After the form was filled from `preset`: what else the page resets. */
  onPreset?: (preset: Preset) => void;
  /** Before Run builds its plan: throws (having said why) to keep the window as it is. */
  checkRun?: (form: Form) => void;
}

export interface TaskPage<Form extends FieldValues, Setup> {
  /** The form's values as they are now. */
  form: Form;
  methods: UseFormReturn<Form>;
  /** The form before any preset, from the settings now. */
  defaults: Form;
  /** What the page keeps of the last preset beside the form. */
  setup: Setup;
  /** The script the code view shows; empty when it cannot be made. */
  exampleCode: string;
  /** What the task frame takes of the page: whose frame it is and the page's part of Run. */
  frame: { task: TaskType; prepareRun: () => Promise<TaskRunPlan> };
}

function exampleCodeOf<Form extends FieldValues>(
  definition: Pick<TaskDefinition<TaskType, unknown, Form>, 'script' | 'scriptName'>,
  form: Form,
): string {
  try {
    return definition.script.exampleCode(form);
  } catch (error) {
    logFailure(`The ${definition.scriptName} script could not be shown`)(error);
    return '';
  }
}

export function useTaskPage<Preset, Form extends FieldValues, Setup>(
  definition: TaskDefinition<TaskType, Preset, Form, Setup, never>,
  { onPreset, checkRun }: TaskPageOptions<Preset, Form> = {},
): TaskPage<Form, Setup> {
  const connection = useServerConnection();
  const config = useSettingsStore((state) => state.config);
  const defaults = useMemo(() => definition.form.defaults(config), [definition, config]);
  const methods = useForm<Form>({
    resolver: zodResolver(definition.form.schema),
    mode: 'onChange',
    defaultValues: defaults as DefaultValues<Form>,
  });
  const form = useWatch({ control: methods.control }) as Form;
  const [setup, setSetup] = useState(definition.form.initialSetup);

  useTaskHandshake(definition.type, definition.preset.schema, (preset) => {
    // The settings as they are when the preset comes, not as they were at the last render.
    const fresh = definition.form.defaults(useSettingsStore.getState().config);
    const applied = definition.form.applyPreset(fresh, preset);
    methods.reset(applied.form);
    setSetup(applied.setup);
    onPreset?.(preset);
  });

  const prepareRun = async (): Promise<TaskRunPlan> => {
    const values = methods.getValues();
    checkRun?.(values);
    const runs = definition.runs(values);
    const hint = definition.takenOutputHint;
    if (hint !== undefined) {
      const folders = runs.flatMap((target) => target.outputFolders ?? []);
      const taken = await existingFolders(connection, folders);
      if (taken.length > 0) throw new RunRefusal(takenFoldersText(taken, hint));
    }
    return { runs };
  };

  return {
    form,
    methods,
    defaults,
    setup,
    exampleCode: exampleCodeOf(definition, form),
    frame: { task: definition.type, prepareRun },
  };
}
