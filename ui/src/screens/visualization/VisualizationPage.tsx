import { PagePlaceholder } from '../../shared/widgets/PagePlaceholder';

export function VisualizationPage() {
  return <PagePlaceholder testId="visualization-page" title="Visualization" />;
}
