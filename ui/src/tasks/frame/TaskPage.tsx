import { PagePlaceholder } from '../../shared/widgets/PagePlaceholder';
import type { TaskType } from '../../shared/vocabulary';

export function TaskPage({ task }: { task: TaskType }) {
  return <PagePlaceholder testId="task-page" title={task} />;
}
