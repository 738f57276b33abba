import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from './contentsEntry';
import { finishedTasks, notificationOf, observeTree, type OutcomeWatch } from './taskOutcomes';
import { dir, jsonFile } from './testing/projectTree';
import { TreeReading } from './treeReading';

const reading = new TreeReading();

const P = 'proj';

interface Statuses {
  trained?: string;
  compressed?: string;
  conversion?: string;
  benchmark?: string;
}

/** A project with one trained model (with a conversion and a benchmark) and one compressed one. */
function project(statuses: Statuses): ContentsEntry[] {
  const trained = `${P}/Trained models/yolo`;
  const conversion = `${trained}/Converted/yolo-jetson`;
  const result = (path: string, status: string | undefined) =>
    status === undefined ? [] : [jsonFile(`${path}/metadata.json`, { status })];
  return [
    jsonFile(`${P}/metadata.json`, { status: 'in_progress' }),
    dir(`${P}/Trained models`, [
      dir(trained, [
        ...result(trained, statuses.trained),
        ...(statuses.benchmark === undefined
          ? []
          : [jsonFile(`${trained}/benchmark.json`, [{ status: statuses.benchmark }])]),
        dir(`${trained}/Converted`, [dir(conversion, result(conversion, statuses.conversion))]),
      ]),
    ]),
    dir(`${P}/Compressed models`, [
      dir(
        `${P}/Compressed models/yolo-pr`,
        result(`${P}/Compressed models/yolo-pr`, statuses.compressed),
      ),
    ]),
    dir(`${P}/datasets`, [dir(`${P}/datasets/x`, result(`${P}/datasets/x`, 'completed'))]),
  ];
}

describe('finishedTasks', () => {
  it.each<[string, Statuses, Statuses, string[]]>([
    [
      'a training completes',
      { trained: 'in_progress' },
      { trained: 'completed' },
      ['Training completed: yolo'],
    ],
    [
      'a compression fails',
      { compressed: 'in_progress' },
      { compressed: 'error' },
      ['Compression failed: yolo-pr'],
    ],
    [
      'a conversion is stopped',
      { conversion: 'in_progress' },
      { conversion: 'stopped' },
      ['Conversion stopped: yolo (yolo-jetson)'],
    ],
    [
      'a benchmark completes',
      { benchmark: 'in_progress' },
      { benchmark: 'completed' },
      ['Benchmark completed: yolo'],
    ],
    [
      'two finish in one poll',
      { trained: 'in_progress', compressed: 'in_progress' },
      { trained: 'error', compressed: 'completed' },
      ['Training failed: yolo', 'Compression completed: yolo-pr'],
    ],
    ['still running', { trained: 'in_progress' }, { trained: 'in_progress' }, []],
    ['finished before and still', { trained: 'completed' }, { trained: 'completed' }, []],
    ['restarted', { trained: 'error' }, { trained: 'in_progress' }, []],
    ['appears already finished', {}, { trained: 'completed' }, []],
    ['vanishes while running', { trained: 'in_progress' }, {}, []],
    ['leaves for an unknown word', { trained: 'in_progress' }, { trained: 'paused' }, []],
  ])('%s', (_, before, after, expected) => {
    const finished = finishedTasks(project(before), project(after), reading).map((task) => {
      const { title, body } = notificationOf(task);
      return `${title}: ${body}`;
    });
    expect(finished).toEqual(expected);
  });

  it('tags a notification with the display path of the model it names', () => {
    const [task] = finishedTasks(
      project({ conversion: 'in_progress' }),
      project({ conversion: 'error' }),
      reading,
    );
    expect(notificationOf(task).tag).toBe(`${P}/Trained models/yolo`);
  });

  it('shows names as one plain, bounded line and drops a tag the host could not carry', () => {
    const name = `a\nb<i>&${'x'.repeat(300)}`;
    const tree = (status: string) => [
      dir(`${P}/Trained models`, [
        dir(`${P}/Trained models/${name}`, [
          jsonFile(`${P}/Trained models/${name}/metadata.json`, { status }),
        ]),
      ]),
    ];
    const [task] = finishedTasks(tree('in_progress'), tree('completed'), reading);
    const notification = notificationOf(task);
    expect(notification.body.startsWith('a b<i>&x')).toBe(true);
    expect([...notification.body]).toHaveLength(120);
    expect(notification.tag).toBe('');
  });
});

describe('observeTree', () => {
  const running = project({ trained: 'in_progress' });
  const done = project({ trained: 'completed' });
  const scopeA = 'server|proj';

  function run(steps: [string, ContentsEntry[] | undefined, number][], start: OutcomeWatch | null) {
    let watch = start;
    const counts: number[] = [];
    let now = 1000;
    for (const [scope, tree, fetchedAt] of steps) {
      now += 10;
      const seen = observeTree(watch, scope, tree, fetchedAt, now, reading);
      watch = seen.watch;
      counts.push(seen.finished.length);
    }
    return counts;
  }

  it.each<[string, [string, ContentsEntry[] | undefined, number][], number[]]>([
    [
      'notifies a change seen while running',
      [
        [scopeA, undefined, 0],
        [scopeA, running, 1100],
        [scopeA, done, 1200],
      ],
      [0, 0, 1],
    ],
    ['not for the first tree at start-up', [[scopeA, done, 1100]], [0]],
    [
      'not across a project switch, even from a tree cached before it',
      [
        [scopeA, running, 1005],
        [scopeA, running, 1100],
        ['server|other', undefined, 0],
        [scopeA, running, 900],
        [scopeA, done, 1200],
      ],
      [0, 0, 0, 0, 0],
    ],
    [
      'not after a sign-out emptied the cache',
      [
        [scopeA, running, 1100],
        [scopeA, undefined, 0],
        [scopeA, done, 1200],
      ],
      [0, 0, 0],
    ],
    [
      'once for one change seen twice',
      [
        [scopeA, running, 1005],
        [scopeA, running, 1100],
        [scopeA, done, 1200],
        [scopeA, done, 1300],
      ],
      [0, 0, 1, 0],
    ],
  ])('%s', (_, steps, expected) => {
    expect(run(steps, null)).toEqual(expected);
  });
});
