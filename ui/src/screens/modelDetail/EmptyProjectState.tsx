import { useHostEvent } from '../../bridge/host';
import { syncDataEvent } from '../../shared/windowEvents';
import { openTaskWindow, taskRoute } from '../../shared/windowOpeners';
import { PageNotice } from '../../shared/widgets/PageNotice';
import { type TaskPresetSender, useTaskPresetSender } from '../frame/taskPresetSender';
import { logFailure } from '../../bridge/errors';

function sendTrainPreset(sendTaskPreset: TaskPresetSender): Promise<void> {
  return sendTaskPreset('train')
    .then(() => undefined)
    .catch(logFailure('Sending the train preset failed'));
}

/** A project without trained models: the way to the first training. */
export function EmptyProjectState() {
  const sendTaskPreset = useTaskPresetSender();
  // A Train window opened from here asks for its preset; it is answered here as well.
  useHostEvent(syncDataEvent('train'), () => {
    void sendTrainPreset(sendTaskPreset);
  });
  return (
    <PageNotice
      testId="empty-project"
      title="The project folder is empty."
      text="Start Halyard trainer to build your model."
      action="Train a new model"
      onAction={() => {
        void openTaskWindow('train', taskRoute('train'), () => sendTrainPreset(sendTaskPreset));
      }}
    />
  );
}
