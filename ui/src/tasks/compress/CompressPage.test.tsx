import { screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  click,
  openSockets,
  output,
  pass,
  sendPreset,
  setUpTaskPage,
  showTaskPage,
  tearDownTaskPage,
  type TaskPageHarness,
  typedScript,
  typeInto,
} from '../frame/testing/taskPageHarness';
import { CompressPage } from './CompressPage';

let harness: TaskPageHarness;

const preset = {
  task: 'compress',
  target_model_path: '/ws/proj/Trained models/m1/best_fx.pt',
  inputShape: { batch: 1, channel: 3, dimension: [640, 640] },
};

const showPage = () => showTaskPage(harness, 'compress', <CompressPage />, preset);
const ratioField = (label: string, index: number) =>
  screen.getByRole('textbox', { name: `${label} ratio ${index}` });
const addButton = (label: string) => screen.getByRole('button', { name: `Add a ${label} ratio` });
const runButton = () => screen.getByRole('button', { name: 'Run' });
const code = () => screen.getByTestId('example-code').textContent ?? '';

beforeEach(() => {
  harness = setUpTaskPage('compress');
});

afterEach(tearDownTaskPage);

describe('compression page', () => {
  it('shows the preset model and keeps Run disabled until a ratio is typed', async () => {
    await showPage();
    expect(screen.getByRole('textbox', { name: 'Target model directory' })).toHaveValue(
      'GPU server://ws/proj/Trained models/m1/best_fx.pt',
    );
    expect(screen.getByRole('tab', { name: 'Structured Pruning' })).toHaveAttribute(
      'aria-selected',
      'true',
    );
    expect(ratioField('Geometric Median', 1)).toHaveAttribute('placeholder', '0 < Ratio < 1');
    expect(runButton()).toBeDisabled();
    expect(screen.queryByText('Required')).toBeNull();

    await typeInto(ratioField('L2 Norm', 1), '0.5');
    expect(runButton()).toBeEnabled();
    expect(code()).toContain('"output_dir": "/ws/proj/Compressed models/m1_PR_L2_0.5"');

    await typeInto(ratioField('L2 Norm', 1), '');
    expect(screen.getAllByText('Required')).toHaveLength(2);
    expect(runButton()).toBeDisabled();
    await typeInto(ratioField('Geometric Median', 1), '0.3');
    expect(screen.queryByText('Required')).toBeNull();
  });

  it("refuses edits with other characters or a second '.', and shows each entry's message", async () => {
    await showPage();
    const field = ratioField('Geometric Median', 1);
    await typeInto(field, '0.5');
    await typeInto(field, '0.5a');
    await typeInto(field, '0.5.');
    expect(field).toHaveValue('0.5');
    await typeInto(field, '1-2');
    expect(field).toHaveValue('1-2');
    expect(screen.getByText('Numeric value only.')).toBeInTheDocument();
    await typeInto(field, '1');
    expect(screen.getByText('Requirements 0 < Ratio < 1')).toBeInTheDocument();
    expect(runButton()).toBeDisabled();
  });

  it('adds entries up to six, then disables "+"', async () => {
    await showPage();
    for (let count = 2; count <= 6; count += 1) {
      await click(addButton('Geometric Median'));
      expect(ratioField('Geometric Median', count)).toHaveValue('');
    }
    expect(addButton('Geometric Median')).toBeDisabled();
    expect(addButton('L2 Norm')).toBeEnabled();
  });

  it('empties the lists of the tab it leaves, and clears the messages', async () => {
    await showPage();
    await click(addButton('Geometric Median'));
    await typeInto(ratioField('Geometric Median', 1), '0.3');
    await typeInto(ratioField('Geometric Median', 2), '-');
    expect(screen.getByText('Numeric value only.')).toBeInTheDocument();

    await click(screen.getByRole('tab', { name: 'Filter Decomposition' }));
    expect(screen.queryByText('Numeric value only.')).toBeNull();
    expect(ratioField('Singular Value Decomposition', 1)).toHaveAttribute(
      'placeholder',
      '-1 ≤ Ratio ≤ 1',
    );
    expect(code()).toContain('RecommendationMethod.VBMF');
    await typeInto(ratioField('Tucker Decomposition', 1), '-1');
    expect(runButton()).toBeEnabled();

    await click(screen.getByRole('tab', { name: 'Structured Pruning' }));
    expect(ratioField('Geometric Median', 1)).toHaveValue('');
    expect(screen.queryByRole('textbox', { name: 'Geometric Median ratio 2' })).toBeNull();
    expect(ratioField('L2 Norm', 1)).toHaveValue('');
    expect(screen.queryByText('Required')).toBeNull();
    expect(runButton()).toBeDisabled();
  });

  it('runs each distinct folder in a terminal of its own; the first marker selects its run', async () => {
    await showPage();
    await click(addButton('Geometric Median'));
    await click(addButton('Geometric Median'));
    await typeInto(ratioField('Geometric Median', 1), '0.3');
    await typeInto(ratioField('Geometric Median', 2), '0.5');
    await typeInto(ratioField('Geometric Median', 3), '0.5');
    await typeInto(ratioField('L2 Norm', 1), '0.5');
    // The note sits with the list that holds the repeat, not with the other list.
    expect(
      within(screen.getByRole('group', { name: 'Geometric Median' })).getByText(
        '0.5 is listed twice; it runs once',
      ),
    ).toBeInTheDocument();
    expect(screen.getAllByText(/is listed/)).toHaveLength(1);

    await click(runButton());
    const sockets = await openSockets(harness);
    expect(sockets).toHaveLength(3);
    const scripts = sockets.map(typedScript);
    expect(scripts.map((text) => /output_dir="([^"]*)"/.exec(text)?.[1])).toEqual([
      '/ws/proj/Compressed models/m1_PR_GM_0.3',
      '/ws/proj/Compressed models/m1_PR_GM_0.5',
      '/ws/proj/Compressed models/m1_PR_L2_0.5',
    ]);
    expect(scripts.every((text) => text.includes('password="pw"'))).toBe(true);

    output(sockets[1], 'The folder has been created.');
    await pass(100);
    output(sockets[0], 'The folder has been created.');
    await pass(400);
    expect(harness.host.emitted.filter((e) => e.name === 'change-selected-model')).toEqual([
      {
        name: 'change-selected-model',
        payload: { path: 'proj/Compressed models/m1_PR_GM_0.5', task: 'compress' },
      },
    ]);
    expect(harness.closed).toEqual(['Compress']);
  });

  it('says which input shape value a preset lacks, and keeps Run disabled', async () => {
    await showTaskPage(harness, 'compress', <CompressPage />, {
      ...preset,
      inputShape: { channel: 3, dimension: [640, 640] },
    });
    await typeInto(ratioField('L2 Norm', 1), '0.5');
    expect(screen.getByRole('alert')).toHaveTextContent(
      "The model's input shape gives no batch, so it cannot be compressed.",
    );
    expect(runButton()).toBeDisabled();

    await sendPreset('compress', preset);
    expect(screen.queryByText(/input shape gives no/)).toBeNull();
  });

  it('starts again from a new preset', async () => {
    await showPage();
    await typeInto(ratioField('Geometric Median', 1), '0.3');
    await sendPreset('compress', { ...preset, target_model_path: '/ws/p/Trained models/m2/x.pt' });
    expect(ratioField('Geometric Median', 1)).toHaveValue('');
    expect(screen.getByRole('textbox', { name: 'Target model directory' })).toHaveValue(
      'GPU server://ws/p/Trained models/m2/x.pt',
    );
  });
});
