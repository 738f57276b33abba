import { useOutletContext } from 'react-router';

/** What the main frame offers the page it shows. */
export interface MainFrameContext {
  openNewProject: () => void;
  openServerHost: () => void;
}

export function useMainFrame(): MainFrameContext {
  return useOutletContext<MainFrameContext>();
}
