import { useEffect } from 'react';
import { host } from '../../bridge/host';
import { logFailure } from '../../bridge/errors';
import { VISUALIZATION_LABEL } from '../../shared/windowOpeners';
import { useContentsStore } from '../../workspace/contentsModel';
import { planLiveUpdate } from './liveVisualization';
import { sendVisualizeUpdate, useVisualizedModel } from './visualizationSender';

function isWindowOpen(labels: readonly string[]): boolean {
  return labels.includes(VISUALIZATION_LABEL);
}

/**
 * While the main frame is shown: every contents update that changes the record of the running
 * model the visualization window shows is sent to it, and the contents are polled at the live
 * rate for as long as there is such a model. A closed window ends the following.
 */
export function useLiveVisualization(): void {
  useEffect(() => {
    const follow = () => {
      const { shown } = useVisualizedModel.getState();
      const open = isWindowOpen(host().window.labels());
      useContentsStore.getState().setIsLiveFollowing(open && shown?.running === true);
    };
    const stopShown = useVisualizedModel.subscribe(follow);
    const stopLabels = host().window.onLabelsChanged((labels) => {
      if (!isWindowOpen(labels)) useVisualizedModel.getState().setShown(null);
      follow();
    });
    const stopContents = useContentsStore.subscribe((state, previous) => {
      const { shown, setShown } = useVisualizedModel.getState();
      if (state.contents === previous.contents || state.contents === null || shown === null) {
        return;
      }
      if (!isWindowOpen(host().window.labels())) return;
      const { update, shown: next } = planLiveUpdate(shown, state.contents);
      setShown(next);
      if (update) sendVisualizeUpdate(update).catch(logFailure('Sending live curves failed'));
    });
    follow();
    return () => {
      stopShown();
      stopLabels();
      stopContents();
      useContentsStore.getState().setIsLiveFollowing(false);
    };
  }, []);
}
