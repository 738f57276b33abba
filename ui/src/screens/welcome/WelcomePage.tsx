import { PagePlaceholder } from '../../shared/widgets/PagePlaceholder';

export function WelcomePage() {
  return <PagePlaceholder testId="welcome-page" title="Welcome" />;
}
