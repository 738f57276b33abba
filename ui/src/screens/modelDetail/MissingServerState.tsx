import { PageNotice } from '../../shared/widgets/PageNotice';
import { useMainFrame } from '../frame/mainFrameContext';

/** No server is set (the Server Host dialog was closed without one): the way to set it. */
export function MissingServerState() {
  const { openServerHost } = useMainFrame();
  return (
    <PageNotice
      testId="missing-server"
      title="No server is set."
      text="Enter the address of the Jupyter server on your GPU server to see its projects."
      action="Set the server host"
      onAction={openServerHost}
    />
  );
}
