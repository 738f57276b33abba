import { describe, expect, it } from 'vitest';
import type { BenchmarkRecord } from '../../workspace/resultRecords';
import { listItemSpans, removeBenchmarkRecord } from './benchmarkFile';

/** What Python's json.dump(value, f, indent=2) and a final line break write, as the toolkit does. */
function toolkitText(records: unknown[]): string {
  return `${JSON.stringify(records, null, 2)}\n`;
}

const a = { benchmark_id: 'a', status: 'completed', benchmark_result: { latency: 9.925 } };
const b = { benchmark_id: 'b', status: 'error', error_detail: { name: 'E', message: 'm' } };
const c = { benchmark_id: 'c', status: 'in_progress', benchmark_task_info: { data_type: 'FP16' } };

describe('listItemSpans', () => {
  it.each<[string, string, string[] | null]>([
    ['an empty list', '[]', []],
    ['compact items', '[1,{"a":[2,3]},"x,]"]', ['1', '{"a":[2,3]}', '"x,]"']],
    ['laid out items', '[\n  {\n    "k": "v"\n  },\n  2\n]\n', ['{\n    "k": "v"\n  }', '2']],
    ['escaped quotes', '["a\\"]", "b"]', ['"a\\"]"', '"b"']],
    ['NaN as Python writes it', '[{"latency": NaN}]', ['{"latency": NaN}']],
    ['an object', '{"a": 1}', null],
    ['a trailing comma', '[1,]', null],
    ['an unclosed list', '[1, 2', null],
    ['text after the list', '[1] [2]', null],
  ])('%s', (_, text, expected) => {
    const spans = listItemSpans(text);
    expect(spans && spans.map(([start, end]) => text.slice(start, end))).toEqual(expected);
  });
});

describe('removeBenchmarkRecord', () => {
  it.each<[string, unknown[], BenchmarkRecord, unknown[]]>([
    ['the first of three', [a, b, c], a, [b, c]],
    ['the middle one', [a, b, c], b, [a, c]],
    ['the last one', [a, b, c], c, [a, b]],
  ])('removes %s and writes the rest as the toolkit would', (_, records, shown, rest) => {
    const outcome = removeBenchmarkRecord(toolkitText(records), shown);
    expect(outcome).toEqual({ kind: 'rewrite', text: toolkitText(rest) });
  });

  it('keeps the other records byte for byte, whatever their layout', () => {
    const text = '[ {"benchmark_id": "a", "latency": 1.0},\t{"benchmark_id":"b"} , {"x": "é"} ]';
    expect(removeBenchmarkRecord(text, { benchmark_id: 'b' })).toEqual({
      kind: 'rewrite',
      text: '[ {"benchmark_id": "a", "latency": 1.0} , {"x": "é"} ]',
    });
  });

  it('finds a record by its run id even after the run rewrote it', () => {
    const finished = { ...c, status: 'completed', benchmark_result: { latency: 3 } };
    const outcome = removeBenchmarkRecord(toolkitText([a, finished]), c);
    expect(outcome).toEqual({ kind: 'rewrite', text: toolkitText([a]) });
  });

  it('without run ids, matches the whole record, not the folder fields the app added', () => {
    const x = { status: 'completed', benchmark_result: { latency: 2 } };
    const y = { status: 'completed', benchmark_result: { latency: 3 } };
    const shown = { ...y, path: 'p/Trained models/m', name: 'm', created: '2024-01-01T00:00:00Z' };
    expect(removeBenchmarkRecord(toolkitText([x, y]), shown)).toEqual({
      kind: 'rewrite',
      text: toolkitText([x]),
    });
  });

  it('deletes the file when the record is its last one', () => {
    expect(removeBenchmarkRecord(toolkitText([a]), a)).toEqual({ kind: 'deleteFile' });
  });

  it('reports a record that is no longer in the file', () => {
    expect(removeBenchmarkRecord(toolkitText([a, c]), b)).toEqual({ kind: 'notFound' });
  });

  it('refuses a file that is not a list', () => {
    expect(() => removeBenchmarkRecord('{"status": "completed"}', a)).toThrow(
      'The benchmark file is not a JSON list.',
    );
  });
});
