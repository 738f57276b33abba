import { fireEvent, screen } from '@testing-library/react';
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
import { BenchmarkPage } from './BenchmarkPage';

let harness: TaskPageHarness;

const orin = {
  device_name: 'orin',
  display_device_name: 'Jetson AGX Orin',
  software_version: '6.0',
  display_software_version: 'JetPack 6.0',
  converted_model_path: '/ws/proj/Compressed models/m1_PR_GM_0.5/Converted/a/model.trt',
  display_brand_name: 'NVIDIA',
  data_type: 'FP16',
};
const xeon = {
  device_name: 'xeon',
  display_device_name: 'Intel Xeon',
  display_software_version: '',
  converted_model_path: '/ws/proj/Compressed models/m1_PR_GM_0.5/Converted/b/model.xml',
  display_brand_name: 'Intel',
  data_type: 'FP32',
};

const showPage = (benchmarkOptions: unknown[]) =>
  showTaskPage(harness, 'benchmark', <BenchmarkPage />, { task: 'benchmark', benchmarkOptions });
const runButton = () => screen.getByRole('button', { name: 'Run' });
const code = () => screen.getByTestId('example-code').textContent ?? '';

beforeEach(() => {
  harness = setUpTaskPage('benchmark');
});

afterEach(tearDownTaskPage);

describe('benchmarking page', () => {
  it('shows one drop-down per brand, the first option chosen', async () => {
    await showPage([orin, xeon]);
    expect(screen.getByRole('combobox', { name: 'NVIDIA' })).toHaveTextContent(
      'Jetson AGX Orin JetPack 6.0 (FP16)',
    );
    // An unchosen brand says so inside its field and keeps its name above it, never as a value.
    expect(screen.getByRole('combobox', { name: 'Intel' })).toHaveTextContent(/^Choose a device$/);
    const intel = screen.getByRole('combobox', { name: 'Intel' });
    const intelLabel = document.getElementById(intel.getAttribute('aria-labelledby') ?? '');
    expect(intelLabel).toHaveAttribute('data-shrink', 'true');
    expect(screen.getByRole('textbox', { name: 'Target model directory' })).toHaveValue(
      `GPU server:/${orin.converted_model_path}`,
    );
    expect(code()).toContain('"software_version": "6.0",');

    fireEvent.mouseDown(screen.getByRole('combobox', { name: 'Intel' }));
    await click(screen.getByRole('option', { name: 'Intel Xeon (FP32)' }));
    expect(screen.getByRole('combobox', { name: 'NVIDIA' })).toHaveTextContent(/^Choose a device$/);
    expect(code()).toContain('"software_version": None,');
    expect(runButton()).toBeEnabled();
  });

  it('keeps Run disabled and says why without a completed conversion', async () => {
    await showPage([]);
    expect(screen.getByTestId('no-benchmark-option')).toHaveTextContent(
      'There is no completed conversion of this model to benchmark.',
    );
    expect(screen.queryByText('Target Device')).toBeNull();
    expect(code()).toContain('datas = []');
    expect(runButton()).toBeDisabled();
  });

  it('runs the chosen option and selects the model that was converted', async () => {
    await showPage([orin, xeon]);
    await click(runButton());
    const [socket] = await openSockets(harness);
    expect(typedScript(socket)).toContain(`"converted_model_path": "${orin.converted_model_path}"`);
    output(socket, 'JSON file saved');
    await pass(500);
    expect(harness.host.emitted.filter((e) => e.name === 'change-selected-model')).toEqual([
      {
        name: 'change-selected-model',
        payload: { path: 'proj/Compressed models/m1_PR_GM_0.5', task: 'benchmark' },
      },
    ]);
    expect(harness.closed).toEqual(['Benchmark']);
  });
});
