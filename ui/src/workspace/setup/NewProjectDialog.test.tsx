import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, fakeConfigDir, installFakeHost } from '../../bridge/testing/fakeHost';
import { theme } from '../../shared/widgets/theme';
import { NewProjectDialog } from './NewProjectDialog';
import { useSettingsStore } from '../settingsStore';
import {
  contentsResponder,
  type FakeTransport,
  type FakeTree,
  fakeTransport,
  jsonResponse,
} from '../../bridge/testing/fakeTransport';
import type { TransportRequest } from '../../bridge/transport';
import { showDialog } from '../testing/showDialog';
import { switchableTransport } from '../../bridge/testing/fakeTransport';

const served = switchableTransport();

const settingsFile = `${fakeConfigDir}/setting.json`;
const serverUrl = 'http://gpu.example:8888';

let host: FakeHost;

/** A tiny Jupyter: reads from `root`, PUT creates; `refusePut` answers one PUT with 500. */
function serve(root: FakeTree, refusePut: { count: number }): FakeTransport {
  const read = contentsResponder(root);
  const transport = fakeTransport((request: TransportRequest) => {
    if (request.method !== 'PUT') return read(request);
    if (refusePut.count > 0) {
      refusePut.count -= 1;
      return jsonResponse(500, { message: 'disk full' });
    }
    const path = decodeURIComponent(new URL(request.url).pathname).replace('/api/contents/', '');
    const parts = path.split('/');
    const name = parts.pop() ?? '';
    let folder = root;
    for (const part of parts) folder = folder[part] as FakeTree;
    const model = JSON.parse(request.body ?? '{}') as { type: string; content?: string };
    folder[name] = model.type === 'directory' ? {} : (model.content ?? '');
    return jsonResponse(201, { name, path, type: model.type, content: null });
  });
  served.install(transport);
  return transport;
}

function okButton() {
  return screen.getByRole('button', { name: /OK|Try Again/ });
}

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  host = installFakeHost();
  useSettingsStore.setState(useSettingsStore.getInitialState(), true);
  await useSettingsStore.getState().openSettingsFile();
  useSettingsStore.setState({
    config: { jupyterIp: 'http://gpu.example', jupyterPort: '8888', projectPath: 'demo' },
  });
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('New Project dialog', () => {
  it('shows the project path with its tooltip', () => {
    serve({}, { count: 0 });
    showDialog(NewProjectDialog, served);
    expect(screen.getByLabelText('Project path')).toHaveValue('GPU Server:/');
    expect(screen.getByRole('tooltip')).toHaveTextContent('The path your project will be created.');
  });

  it('refuses the name of any folder at the root until the name is edited', async () => {
    const transport = serve({ demo: {}, 'scratch files': {}, 'notes.txt': 'x' }, { count: 0 });
    const onClose = showDialog(NewProjectDialog, served);
    const user = userEvent.setup();

    await user.type(screen.getByLabelText('Name'), 'scratch files');
    await user.keyboard('{Enter}');

    expect(await screen.findByText('project path is duplicated')).toBeInTheDocument();
    expect(okButton()).toBeDisabled();
    expect(transport.requests.filter((request) => request.method === 'PUT')).toEqual([]);
    await user.keyboard('{Enter}');
    expect(transport.requests).toHaveLength(1);

    await user.type(screen.getByLabelText('Name'), '2');
    expect(screen.queryByText('project path is duplicated')).not.toBeInTheDocument();
    expect(okButton()).toBeEnabled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('keeps a 31-character name from creating anything', async () => {
    const transport = serve({}, { count: 0 });
    showDialog(NewProjectDialog, served);
    const user = userEvent.setup();
    await user.type(screen.getByLabelText('Name'), 'x'.repeat(31));
    await user.keyboard('{Enter}');
    expect(screen.getByText('The maximum length of the project path is 30.')).toBeInTheDocument();
    expect(okButton()).toBeDisabled();
    expect(transport.requests).toEqual([]);
  });

  it('enters the error state when the folder cannot be made, and Try Again runs it all again', async () => {
    const root: FakeTree = { demo: {} };
    const transport = serve(root, { count: 1 });
    const onClose = showDialog(NewProjectDialog, served);
    const user = userEvent.setup();

    await user.type(screen.getByLabelText('Name'), 'vision');
    await user.click(okButton());

    const retry = await screen.findByRole('button', { name: 'Try Again' });
    expect(screen.getByText('New Project')).toHaveStyle({ color: theme.palette.error.main });
    expect(onClose).not.toHaveBeenCalled();
    expect(useSettingsStore.getState().config?.projectPath).toBe('demo');

    transport.requests.length = 0;
    await user.click(retry);

    await waitFor(() => expect(onClose).toHaveBeenCalledOnce());
    expect(transport.requests.map((request) => `${request.method} ${request.url}`)).toEqual([
      expect.stringMatching(new RegExp(`^GET ${serverUrl}/api/contents\\?\\d+$`)),
      `PUT ${serverUrl}/api/contents/vision`,
      `PUT ${serverUrl}/api/contents/vision/Trained%20models`,
      `PUT ${serverUrl}/api/contents/vision/Compressed%20models`,
      `PUT ${serverUrl}/api/contents/vision/metadata.json`,
    ]);
    expect(root.vision).toEqual({
      'Trained models': {},
      'Compressed models': {},
      'metadata.json': '{"isProjectFolder":true}',
    });
    expect(useSettingsStore.getState().config?.projectPath).toBe('vision');
    expect(host.readFile(settingsFile)).toMatchObject({ projectPath: 'vision' });
  });
});
