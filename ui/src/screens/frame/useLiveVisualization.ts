import { useEffect, useRef } from 'react';
import { host } from '../../bridge/host';
import { logFailure } from '../../bridge/errors';
import { VISUALIZATION_LABEL } from '../../shared/windowOpeners';
import { useContentsStore } from '../../workspace/contentsModel';
import type { ProjectIndex } from '../../workspace/projectIndex';
import { planLiveUpdate } from './liveVisualization';
import { sendVisualizeUpdate, useVisualizedModel } from './visualizationSender';

function isWindowOpen(labels: readonly string[]): boolean {
  return labels.includes(VISUALIZATION_LABEL);
}

/**
 * While the main frame is shown: every contents update (`project`, the tree the query holds) that
 * changes the record of the running model the visualization window shows is sent to it, and the
 * contents are polled at the live rate for as long as there is such a model. A closed window ends
 * the following.
 */
export function useLiveVisualization(project: ProjectIndex): void {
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
    follow();
    return () => {
      stopShown();
      stopLabels();
      useContentsStore.getState().setIsLiveFollowing(false);
    };
  }, []);

  // The update that follows the frame's first render is the tree already shown: nothing changed.
  const lastProject = useRef(project);
  useEffect(() => {
    if (lastProject.current === project) return;
    lastProject.current = project;
    const { shown, setShown } = useVisualizedModel.getState();
    if (project.tree === null || shown === null) return;
    if (!isWindowOpen(host().window.labels())) return;
    const { update, shown: next } = planLiveUpdate(shown, project);
    setShown(next);
    if (update) sendVisualizeUpdate(update).catch(logFailure('Sending live curves failed'));
  }, [project]);
}
