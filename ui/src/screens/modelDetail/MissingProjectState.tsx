import { useMainFrame } from '../frame/mainFrameContext';
import { PageNotice } from '../../shared/widgets/PageNotice';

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
