import Stack from '@mui/material/Stack';
import { VISION_TASKS, type VisionTask, visionTaskLabels } from '../../../shared/vocabulary';
import { modelChoices } from '../trainingForm';
import { ChoiceButtons } from './ChoiceButtons';
import { FieldSection } from './FieldSection';

/** The training pages' task and model choices; the model row follows the chosen task. */
export function ExperimentSettings({
  task,
  modelName,
  onTask,
  onModel,
  disabled = false,
}: {
  task: VisionTask;
  modelName: string;
  onTask: (task: VisionTask) => void;
  onModel: (modelName: string) => void;
  disabled?: boolean;
}) {
  return (
    <FieldSection title="Experiment settings">
      <Stack spacing={2}>
        <FieldSection title="Task" required>
          <ChoiceButtons
            label="Task"
            choices={VISION_TASKS}
            value={task}
            labelOf={(choice) => visionTaskLabels[choice as VisionTask]}
            disabled={disabled}
            onChange={(choice) => onTask(choice as VisionTask)}
          />
        </FieldSection>
        <FieldSection title="Model" required>
          <ChoiceButtons
            label="Model"
            choices={modelChoices[task]}
            value={modelName}
            disabled={disabled}
            onChange={onModel}
          />
        </FieldSection>
      </Stack>
    </FieldSection>
  );
}
