import { screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  click,
  openSockets,
  output,
  pass,
  setUpTaskPage,
  showTaskPage,
  tearDownTaskPage,
  type TaskPageHarness,
  typedScript,
} from '../frame/testing/taskPageHarness';
import { ConvertPage } from './ConvertPage';

let harness: TaskPageHarness;

const availableOptions = [
  {
    framework: 'tensorrt',
    display_framework: 'TensorRT',
    devices: [
      {
        device_name: 'orin',
        display_device_name: 'Jetson AGX Orin',
        software_versions: [
          { software_version: '5.0', display_software_versions: 'JetPack 5.0' },
          { software_version: '6.0', display_software_versions: 'JetPack 6.0' },
        ],
        data_types: ['FP16', 'INT8'],
      },
    ],
  },
  {
    framework: 'onnx',
    display_framework: 'ONNX',
    devices: [{ device_name: 'x86', display_device_name: 'x86 CPU', data_types: ['FP32'] }],
  },
];

const preset = {
  task: 'convert',
  target_model_path: '/ws/proj/Compressed models/m1_PR_GM_0.5/model.onnx',
  inputShape: { batch: 1, channel: 3, dimension: [224, 224] },
  availableOptions,
  presetData: null,
};

const showPage = (sent: unknown = preset) =>
  showTaskPage(harness, 'convert', <ConvertPage />, sent);
const runButton = () => screen.getByRole('button', { name: 'Run' });
const pressed = (group: string) =>
  within(screen.getByRole('group', { name: group }))
    .queryAllByRole('button', { pressed: true })
    .map((button) => button.textContent);
const device = () => screen.getByRole('combobox', { name: /Target Device/ });

beforeEach(() => {
  harness = setUpTaskPage('convert');
});

afterEach(tearDownTaskPage);

describe('conversion page', () => {
  it('opens with the first framework, its first device and every data type checked', async () => {
    await showPage();
    expect(screen.getByRole('textbox', { name: 'Path' })).toHaveValue(
      'GPU server://ws/proj/Compressed models/m1_PR_GM_0.5/model.onnx',
    );
    expect(screen.getByLabelText('Batch')).toHaveValue('1');
    expect(screen.getByLabelText('Channel')).toHaveValue('3');
    expect(screen.getByLabelText('Input Size')).toHaveValue('224,224');
    expect(pressed('Target Framework')).toEqual(['TensorRT']);
    expect(device()).toHaveTextContent('Jetson AGX Orin JetPack 5.0');
    expect(pressed('Data Type')).toEqual(['FP16', 'INT8']);
    expect(screen.getByPlaceholderText('/root/path/directory/*.npy')).toBeInTheDocument();
    expect(runButton()).toBeEnabled();
  });

  it('asks for a data type when none is checked, and shows the calibration field only for INT8', async () => {
    await showPage();
    const types = within(screen.getByRole('group', { name: 'Data Type' }));
    await click(types.getByRole('button', { name: 'INT8' }));
    expect(screen.queryByPlaceholderText('/root/path/directory/*.npy')).toBeNull();
    await click(types.getByRole('button', { name: 'FP16' }));
    expect(screen.getByText('chhose data type')).toBeInTheDocument();
    expect(runButton()).toBeDisabled();
  });

  it('rebuilds device and data types when the framework changes', async () => {
    await showPage();
    await click(screen.getByRole('button', { name: 'ONNX' }));
    expect(device()).toHaveTextContent('x86 CPU');
    expect(pressed('Data Type')).toEqual(['FP32']);
    expect(screen.getByTestId('example-code')).toHaveTextContent(
      '"output_dir": "/ws/proj/Compressed models/m1_PR_GM_0.5/Converted/m1_PR_GM_0.5_x86__FP32"',
    );
  });

  it("preselects the benchmark dialog's framework and device", async () => {
    await showPage({
      ...preset,
      presetData: { target_framework: 'tensorrt', device_name: 'orin', software_version: '6.0' },
    });
    expect(device()).toHaveTextContent('Jetson AGX Orin JetPack 6.0');
  });

  it('keeps Run disabled for a model without available options', async () => {
    await showPage({ ...preset, availableOptions: null });
    expect(
      within(screen.getByRole('group', { name: 'Data Type' })).queryAllByRole('button'),
    ).toEqual([]);
    expect(runButton()).toBeDisabled();
  });

  it('refuses a Run whose output folders exist, naming them, and types nothing', async () => {
    harness.folders.add('proj/Compressed models/m1_PR_GM_0.5/Converted/m1_PR_GM_0.5_orin_5.0_INT8');
    await showPage();
    await click(runButton());
    await pass(0);
    expect(screen.getByTestId('run-failure')).toHaveTextContent(
      'The output folder m1_PR_GM_0.5_orin_5.0_INT8 exists already, and the toolkit does not write over results. Nothing was run.',
    );
    expect(harness.transport.sockets).toEqual([]);
    expect(harness.closed).toEqual([]);
    expect(runButton()).toBeEnabled();
  });

  it('runs one script for every checked data type and selects the source model', async () => {
    await showPage();
    await click(runButton());
    const [socket, ...others] = await openSockets(harness);
    expect(others).toEqual([]);
    const script = typedScript(socket);
    expect(script).toContain('m1_PR_GM_0.5_orin_5.0_FP16"');
    expect(script).toContain('m1_PR_GM_0.5_orin_5.0_INT8"');
    output(socket, 'The folder has been created.');
    await pass(500);
    expect(harness.host.emitted.filter((e) => e.name === 'change-selected-model')).toEqual([
      {
        name: 'change-selected-model',
        payload: { path: 'proj/Compressed models/m1_PR_GM_0.5', task: 'convert' },
      },
    ]);
    expect(harness.closed).toEqual(['Convert']);
  });
});
