import { emitEvent } from '../../bridge/host';
import type { Json } from '../../bridge/hostApi';
import { dataTransferEvent } from '../../shared/windowEvents';
import type { TaskType } from '../../shared/vocabulary';
import { getExampleCodeData } from '../../tasks/presets';
import { logFailure } from '../../bridge/errors';

/**
 * Builds task `task`'s preset and sends it to that task's window. A preset that cannot be built
 * is not sent, so the window keeps its default form; the reason goes to the console.
 */
export async function sendTaskPreset(task: TaskType): Promise<boolean> {
  let preset: Json;
  try {
    preset = await getExampleCodeData(task);
  } catch (error) {
    logFailure(`Could not build the ${task} preset`)(error);
    return false;
  }
  await emitEvent(dataTransferEvent(task), preset);
  return true;
}
