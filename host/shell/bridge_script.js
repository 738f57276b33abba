// Injected at document start into every app://localhost page of the shell. Defines the one frozen
// object `window.__host`; the host prepends `const INIT = {label, labels, configDir};`.
(function (init) {
  'use strict';
  const handler = window.webkit.messageHandlers.host;

  // The host sends every answer as text: an answer marked with ANSWER_MARK is the JSON of the
  // value, any other text an error.
  const ANSWER_MARK = '\u001e';

  function call(op, args) {
    return handler.postMessage(JSON.stringify({ op: op, args: args || {} })).catch(function (e) {
      const text = typeof e === 'string' ? e : e && e.message ? e.message : String(e);
      if (text.charAt(0) === ANSWER_MARK) return JSON.parse(text.slice(1));
      throw new Error(text);
    });
  }

  let labels = init.labels.slice();
  let nextHandle = 1;
  let nextTicket = 1;
  const eventListeners = new Map();
  const labelWatchers = new Set();
  const focusWatchers = new Set();
  const notificationWatchers = new Set();
  const sshWatchers = new Set();
  // Whether this page's window has the focus; undefined until the host has said.
  let focused;
  const sockets = new Map();
  // Notices of a socket whose id the page has not learnt yet.
  const earlyNotices = new Map();

  function abortError() {
    return new DOMException('The request was cancelled', 'AbortError');
  }

  function safely(action, value) {
    try {
      action(value);
    } catch (e) {
      console.error(e);
    }
  }

  function receive(message) {
    switch (message.kind) {
      case 'event':
        eventListeners.forEach(function (entry) {
          if (entry.name !== message.name) return;
          const event = { name: message.name, id: message.id };
          if ('payload' in message) event.payload = message.payload;
          safely(entry.action, event);
        });
        break;
      case 'labels':
        labels = message.labels.slice();
        labelWatchers.forEach(function (w) {
          safely(w, labels.slice());
        });
        break;
      case 'focus':
        focused = message.focused;
        focusWatchers.forEach(function (w) {
          safely(w, focused);
        });
        break;
      case 'notification':
        notificationWatchers.forEach(function (w) {
          safely(w, message.tag);
        });
        break;
      case 'ssh':
        sshWatchers.forEach(function (w) {
          safely(w, message.state);
        });
        break;
      case 'socket': {
        const onNotice = sockets.get(message.id);
        if (onNotice) {
          if (message.notice.type === 'close') sockets.delete(message.id);
          safely(onNotice, message.notice);
        } else {
          if (!earlyNotices.has(message.id)) earlyNotices.set(message.id, []);
          earlyNotices.get(message.id).push(message.notice);
        }
        break;
      }
    }
  }

  Object.defineProperty(window, '__hostReceive', { value: receive });

  function watch(set, action) {
    set.add(action);
    return function () {
      set.delete(action);
    };
  }

  const host = {
    invoke: function (command, args) {
      return call('invoke', { command: command, args: args || {} });
    },
    settings: function () {
      return call('app.settings');
    },
    event: {
      emit: function (name, payload) {
        return call('event.emit', payload === undefined ? { name: name } : { name: name, payload: payload }).then(
          function () {},
        );
      },
      listen: function (name, action) {
        const handle = nextHandle++;
        eventListeners.set(handle, { name: name, action: action });
        return handle;
      },
      unlisten: function (handle) {
        eventListeners.delete(handle);
      },
    },
    window: {
      label: init.label,
      labels: function () {
        return labels.slice();
      },
      onLabelsChanged: function (action) {
        return watch(labelWatchers, action);
      },
      create: function (options) {
        return call('window.create', options).then(function () {});
      },
      focus: function (label) {
        return call('window.focus', { label: label }).then(function () {});
      },
      close: function (label) {
        return call('window.close', { label: label }).then(function () {});
      },
      hide: function (label) {
        return call('window.hide', { label: label }).then(function () {});
      },
      setTitle: function (title) {
        return call('window.setTitle', { title: title }).then(function () {});
      },
      // The action gets the current state at once (once the host has told it), then every change.
      onFocusChanged: function (action) {
        const stop = watch(focusWatchers, action);
        if (focused !== undefined) {
          Promise.resolve().then(function () {
            if (focusWatchers.has(action)) safely(action, focused);
          });
        }
        return stop;
      },
    },
    path: {
      configDir: function () {
        return Promise.resolve(init.configDir);
      },
      downloadDir: function () {
        return call('path.downloadDir');
      },
      join: function () {
        return call('path.join', { parts: Array.prototype.slice.call(arguments) });
      },
    },
    store: {
      load: function (path) {
        return call('store.load', { path: path }).then(function () {});
      },
      save: function (path) {
        return call('store.save', { path: path }).then(function () {});
      },
      get: function (path, key) {
        return call('store.get', { path: path, key: key });
      },
      set: function (path, key, value) {
        return call('store.set', { path: path, key: key, value: value === undefined ? null : value }).then(
          function () {},
        );
      },
      delete: function (path, key) {
        return call('store.delete', { path: path, key: key }).then(function () {});
      },
      reset: function (path) {
        return call('store.reset', { path: path }).then(function () {});
      },
    },
    opener: {
      open: function (url) {
        return call('opener.open', { url: url }).then(function () {});
      },
    },
    credentials: {
      get: function (service, account) {
        return call('credentials.get', { service: service, account: account });
      },
      set: function (service, account, secret) {
        return call('credentials.set', { service: service, account: account, secret: secret });
      },
      delete: function (service, account) {
        return call('credentials.delete', { service: service, account: account }).then(function () {});
      },
      probe: function () {
        return call('credentials.probe');
      },
    },
    notifications: {
      post: function (notification) {
        return call('notify.post', {
          title: notification.title,
          body: notification.body,
          tag: notification.tag,
        }).then(function () {});
      },
      onClicked: function (action) {
        return watch(notificationWatchers, action);
      },
    },
    net: {
      // With `signal`, aborting it cancels the request: the host frees its connection and the
      // promise rejects with an AbortError, as fetch does.
      request: function (request, signal) {
        if (!signal) return call('net.request', request);
        if (signal.aborted) return Promise.reject(abortError());
        const ticket = nextTicket++;
        const onAbort = function () {
          call('net.cancel', { ticket: ticket }).catch(function () {});
        };
        signal.addEventListener('abort', onAbort);
        return call('net.request', Object.assign({}, request, { ticket: ticket })).then(
          function (answer) {
            signal.removeEventListener('abort', onAbort);
            return answer;
          },
          function (error) {
            signal.removeEventListener('abort', onAbort);
            throw signal.aborted ? abortError() : error;
          },
        );
      },
      wsOpen: function (url, onNotice, headers) {
        const args = headers ? { url: url, headers: headers } : { url: url };
        return call('net.wsOpen', args).then(function (id) {
          sockets.set(id, onNotice);
          const early = earlyNotices.get(id) || [];
          earlyNotices.delete(id);
          early.forEach(function (notice) {
            receive({ kind: 'socket', id: id, notice: notice });
          });
          return id;
        });
      },
      wsSend: function (id, text) {
        return call('net.wsSend', { id: id, text: text }).then(function () {});
      },
      wsClose: function (id) {
        return call('net.wsClose', { id: id }).then(function () {});
      },
      setCertificatePins: function (pins) {
        return call('net.setCertificatePins', { pins: pins }).then(function () {});
      },
      certificate: function (url) {
        return call('net.certificate', { url: url });
      },
    },
    // The app's SSH connection: the host runs OpenSSH and keeps one tunnel; it checks every
    // argument itself.
    ssh: {
      findServers: function (args) {
        return call('ssh.findServers', args);
      },
      trustHostKey: function (args) {
        return call('ssh.trustHostKey', args);
      },
      openTunnel: function (args) {
        return call('ssh.openTunnel', args);
      },
      closeTunnel: function () {
        return call('ssh.closeTunnel');
      },
      tunnelState: function () {
        return call('ssh.tunnelState');
      },
      onStateChanged: function (action) {
        return watch(sshWatchers, action);
      },
    },
  };

  function deepFreeze(object) {
    Object.values(object).forEach(function (value) {
      if (value && typeof value === 'object') deepFreeze(value);
    });
    return Object.freeze(object);
  }

  Object.defineProperty(window, '__host', { value: deepFreeze(host), enumerable: true });

  call('ready').then(function (state) {
    receive({ kind: 'labels', labels: state.labels });
    // A notice that came first is newer than the state the host answered with.
    if (focused === undefined) receive({ kind: 'focus', focused: state.focused });
  });
})(INIT);
