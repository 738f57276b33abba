import { useMainFrame } from './mainFrameContext';
import { PageNotice } from './PageNotice';

export function MissingProjectState() {
  const { openNewProject } = useMainFrame();
  return (
    <PageNotice
      testId="missing-project"
      title="The project folder does not exist."
      text="Create a new project folder to start Halyard!"
      action="Create a new project folder"
      onAction={openNewProject}
    />
  );
}
