// What a task folder attaches to its row of the task table (`shared/taskFacts.ts`): the task's own
// code. The frame works from the definition a page hands it and names no task; the main window
// reads every definition through `tasks/taskTable.ts`.

import type { SvgIconProps } from '@mui/material/SvgIcon';
import type { ComponentType } from 'react';
import type { FieldValues } from 'react-hook-form';
import type { z } from 'zod/mini';
import { type TaskFacts, taskFacts, type TaskType } from '../../shared/taskFacts';
import type { Settings } from '../../workspace/settingsStore';
import type { ScriptGenerator } from './scriptText';
import type { PresetSchema } from './taskHandshake';
import type { TaskRunTarget } from './useTaskRun';

/** The task's code; `Inputs` is what its preset is built from in the main window. */
export interface TaskCode<Preset, Form extends FieldValues, Setup, Inputs> {
  /** Beside the task's name in the new-task menu and its result section. */
  icon: ComponentType<SvgIconProps>;
  preset: {
    /** Checks a preset where it enters the task window, so garbage never fills a form. */
    schema: PresetSchema<Preset>;
    /** The preset of the model selected in the main window; fails when its data cannot be read. */
    build: (inputs: Inputs) => Preset | Promise<Preset>;
  };
  form: {
    schema: z.ZodMiniType<Form, Form>;
    defaults: (settings: Partial<Settings> | null) => Form;
    /** `defaults` filled from a preset, and what else the page keeps of it. */
    applyPreset: (defaults: Form, preset: Preset) => { form: Form; setup: Setup };
    /** What the page keeps before any preset. */
    initialSetup: Setup;
  };
  /** The script the code view shows (password masked). */
  script: Pick<ScriptGenerator<Form>, 'exampleCode'>;
  /** Names the script in the console when it cannot be shown: "The «scriptName» script …". */
  scriptName: string;
  /** One terminal per target, all started by one Run; throws when the form cannot run. */
  runs: (form: Form) => TaskRunTarget[];
  /** What the user can do when output folders of a Run exist already; absent for a task that checks its own. */
  takenOutputHint?: string;
}

export interface TaskDefinition<
  T extends TaskType = TaskType,
  Preset = unknown,
  Form extends FieldValues = FieldValues,
  Setup = unknown,
  Inputs = never,
> extends TaskCode<Preset, Form, Setup, Inputs> {
  type: T;
  facts: TaskFacts;
}

/** Task `type`'s definition: its row of facts with `code` attached. */
export function defineTask<T extends TaskType, Preset, Form extends FieldValues, Setup, Inputs>(
  type: T,
  code: TaskCode<Preset, Form, Setup, Inputs>,
): TaskDefinition<T, Preset, Form, Setup, Inputs> {
  return { type, facts: taskFacts[type], ...code };
}
