import { logFailure } from '../../bridge/errors';
import { PageNotice } from '../../shared/widgets/PageNotice';
import { useRefreshAllContents } from '../../workspace/contentsPollingHooks';

/**
 * The selected model folder has no readable results file: a task that has only just started, a
 * damaged file, or a folder the server cannot read (`reason`, from the project fetch). The folder
 * is still there, so this is not an empty project.
 */
export function UnreadableModelState({
  displayPath,
  reason,
}: {
  displayPath: string;
  reason?: string;
}) {
  const refresh = useRefreshAllContents();
  return (
    <PageNotice
      testId="unreadable-model"
      title="This model's results cannot be read."
      text={
        reason === undefined
          ? `"${displayPath}" has no readable metadata.json yet.`
          : `"${displayPath}" cannot be read. ${reason}`
      }
      action="Refresh"
      onAction={() => {
        refresh().catch(logFailure('Refreshing the contents failed'));
      }}
    />
  );
}
