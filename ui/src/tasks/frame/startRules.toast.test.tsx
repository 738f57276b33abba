// The start rules where no main-window path applies them yet (the detail view's menu will): a
// harness that does what the menu is to do with a decision: show the refusal's toast, or open the
// task window through the opener. The selection is built from a project tree by the contents
// model, the way the main window builds it.

import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type FakeHost, installFakeHost } from '../../bridge/testing/fakeHost';
import type { WindowOptions } from '../../bridge/hostApi';
import { showWarningToast, WarningToastContainer } from '../../shared/widgets/WarningToast';
import { openTaskWindow, taskRoute } from '../../shared/windowOpeners';
import type { TaskType } from '../../shared/vocabulary';
import { selectModel } from '../../workspace/selection';
import { dir, jsonFile } from '../../workspace/testing/projectTree';
import { startRule } from './startRules';
import { TreeReading } from '../../workspace/treeReading';

const reading = new TreeReading();

const T = 'demo-project/Trained models';

/** The demo project's stopped and in-progress trainings, as their result files read. */
const contents = [
  dir(T, [
    dir(`${T}/efficientformer-voc`, [
      jsonFile(`${T}/efficientformer-voc/metadata.json`, {
        task_type: 'train',
        status: 'stopped',
        error_detail: { name: 'TaskStopped', message: 'The task was stopped (SIGHUP).' },
      }),
    ]),
    dir(`${T}/mobilenetv3-flowers`, [
      jsonFile(`${T}/mobilenetv3-flowers/metadata.json`, {
        task_type: 'train',
        status: 'in_progress',
      }),
    ]),
  ]),
];

let host: FakeHost;
let created: WindowOptions[];

function StartButton({ task, model }: { task: TaskType; model: string }) {
  return (
    <button
      onClick={() => {
        const decision = startRule(task, selectModel(contents, `${T}/${model}`, reading));
        if (decision.action === 'refuse') showWarningToast(decision.message);
        else if (decision.action === 'open') {
          void openTaskWindow(task, taskRoute(task), () => undefined);
        }
      }}
    >
      {task}
    </button>
  );
}

async function start(task: TaskType, model: string) {
  render(
    <>
      <WarningToastContainer />
      <StartButton task={task} model={model} />
    </>,
  );
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: task }));
    await Promise.resolve();
  });
}

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  host = installFakeHost();
  created = [];
  host.api.window = {
    ...host.api.window,
    labels: () => ['main'],
    create: (options) => {
      created.push(options);
      return Promise.resolve();
    },
  };
});

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__host;
});

describe('start rules with their toast', () => {
  it('a stopped model refuses Convert with the failed-experiment toast and opens nothing', async () => {
    await start('convert', 'efficientformer-voc');
    expect(
      await screen.findByText('Your experiment has failed. Please start a new experiment.'),
    ).toBeInTheDocument();
    expect(created).toEqual([]);
  });

  it('a model in progress refuses Benchmark with the in-progress toast', async () => {
    await start('benchmark', 'mobilenetv3-flowers');
    expect(
      await screen.findByText(
        'Please complete your current task before starting a new experiment.',
      ),
    ).toBeInTheDocument();
    expect(created).toEqual([]);
  });

  it('the same model still opens Train', async () => {
    await start('train', 'mobilenetv3-flowers');
    await vi.waitFor(() =>
      expect(created.map(({ label, url }) => [label, url])).toEqual([
        ['Train', '/main/examplecode/train'],
      ]),
    );
  });
});
