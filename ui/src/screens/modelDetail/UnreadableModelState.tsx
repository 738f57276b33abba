import { logFailure } from '../../bridge/errors';
import { PageNotice } from '../../shared/widgets/PageNotice';
import { useRefreshAllContents } from '../../workspace/contentsPollingHooks';

/**
 * The selected model folder has no readable results file: a task that has only just started, or
 * a damaged file. The folder is still there, so this is not an empty project.
 */
export function UnreadableModelState({ displayPath }: { displayPath: string }) {
  const refresh = useRefreshAllContents();
  return (
    <PageNotice
      testId="unreadable-model"
      title="This model's results cannot be read."
      text={`"${displayPath}" has no readable metadata.json yet.`}
      action="Refresh"
      onAction={() => {
        refresh().catch(logFailure('Refreshing the contents failed'));
      }}
    />
  );
}
