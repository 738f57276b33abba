import { useHostEvent } from '../app/host';
import { syncDataEvent } from '../app/windowEvents';
import { openTaskWindow, taskRoute } from '../app/windowOpeners';
import { PageNotice } from './PageNotice';
import { sendTaskPreset } from './taskPresetSender';
import { logFailure } from '../app/errors';

function sendTrainPreset(): Promise<void> {
  return sendTaskPreset('train')
    .then(() => undefined)
    .catch(logFailure('Sending the train preset failed'));
}

/** A project without trained models: the way to the first training. */
export function EmptyProjectState() {
  // A Train window opened from here asks for its preset; it is answered here as well.
  useHostEvent(syncDataEvent('train'), () => {
    void sendTrainPreset();
  });
  return (
    <PageNotice
      testId="empty-project"
      title="The project folder is empty."
      text="Start Halyard trainer to build your model."
      action="Train a new model"
      onAction={() => {
        void openTaskWindow('train', taskRoute('train'), sendTrainPreset);
      }}
    />
  );
}
