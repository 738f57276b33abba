import { host } from './host';
import type { HostApi, SocketNotice } from './hostApi';
import type { SocketHandle, SocketHandlers, Transport, TransportRequest } from './transport';
import { reasonOf } from './errors';

function hostNet(): HostApi['net'] {
  return host().net;
}

function deliver(handlers: SocketHandlers, notice: SocketNotice): void {
  switch (notice.type) {
    case 'open':
      handlers.onOpen();
      break;
    case 'message':
      handlers.onMessage(notice.data);
      break;
    case 'error':
      handlers.onError?.(notice.message);
      break;
    case 'close':
      handlers.onClose?.(notice.code, notice.reason);
      break;
  }
}

function openSocket(
  url: string,
  handlers: SocketHandlers,
  headers?: Record<string, string>,
): SocketHandle {
  // The socket id arrives with the reply to wsOpen, which may come after the open notice; sends
  // wait for it instead of failing.
  const id = new Promise<number>((resolve, reject) => {
    hostNet()
      .wsOpen(url, (notice) => deliver(handlers, notice), headers)
      .then(resolve, reject);
  });
  id.catch((error: unknown) => {
    handlers.onError?.(reasonOf(error));
  });
  return {
    send: async (text) => hostNet().wsSend(await id, text),
    close: async () => hostNet().wsClose(await id),
  };
}

export const hostTransport: Transport = {
  // Outside the app this rejects like any failed request instead of throwing at the call.
  request: (request: TransportRequest, signal?: AbortSignal) =>
    Promise.resolve().then(() => hostNet().request(request, signal)),
  openSocket,
};
