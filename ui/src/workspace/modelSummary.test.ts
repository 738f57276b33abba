import { describe, expect, it } from 'vitest';
import type { ContentsEntry } from './contentsEntry';
import { modelFolderSummary, summarizeModelFolder } from './modelSummary';
import { at, dir, jsonFile } from './testing/projectTree';
import { sampleProject } from './testing/sampleProject';
import { TreeReading } from './treeReading';

const reading = new TreeReading();

const m = 'p/Trained models/m';
const conversion = (name: string, created: string | undefined, files: ContentsEntry[]) =>
  dir(`${m}/Converted/${name}`, files, created);
const metadata = (folder: string, status?: string) =>
  jsonFile(`${m}/Converted/${folder}/metadata.json`, status === undefined ? {} : { status });
const bench = (folder: string, statuses: string[], created?: string) =>
  jsonFile(
    folder === '' ? `${m}/benchmark.json` : `${m}/Converted/${folder}/benchmark.json`,
    statuses.map((status) => ({ status })),
    created,
  );
const converted = (...conversions: ContentsEntry[]) => dir(`${m}/Converted`, conversions);

describe('summarizeModelFolder', () => {
  it.each([
    { title: 'text instead of a list', children: 'x', convert: null, bench: null },
    { title: 'no children', children: null, convert: null, bench: null },
    { title: 'no conversions, no benchmarks', children: [], convert: null, bench: null },
    { title: 'an empty "Converted"', children: [converted()], convert: null, bench: null },
    {
      title: 'the latest conversion counts even when an older one failed',
      children: [
        converted(
          conversion('old', at(1), [metadata('old', 'error')]),
          conversion('new', at(5), [metadata('new', 'completed')]),
          conversion('mid', at(3), [metadata('mid', 'error')]),
        ),
      ],
      convert: 'completed',
      bench: null,
    },
    {
      title: 'the latest conversion without a status gives none',
      children: [
        converted(
          conversion('old', at(1), [metadata('old', 'completed')]),
          conversion('new', at(5), [metadata('new')]),
        ),
      ],
      convert: null,
      bench: null,
    },
    {
      title: "the model's own benchmark file newer than every conversion's wins",
      children: [
        converted(conversion('c', at(1), [metadata('c', 'completed'), bench('c', ['error'])])),
        bench('', ['in_progress', 'error'], at(9)),
      ],
      convert: 'completed',
      bench: 'in_progress',
    },
    {
      title: 'a newer conversion benchmark wins over the own file',
      children: [
        bench('', ['completed'], at(2)),
        converted(
          conversion('a', at(3), [metadata('a', 'completed'), bench('a', ['stopped'])]),
          conversion('b', at(1), [metadata('b', 'completed'), bench('b', ['completed'])]),
        ),
      ],
      convert: 'completed',
      bench: 'stopped',
    },
    {
      title: 'an empty benchmark list gives no status',
      children: [bench('', [], at(1))],
      convert: null,
      bench: null,
    },
    {
      title: 'a benchmark file that is not JSON gives no status',
      children: [jsonFile(`${m}/benchmark.json`, '[{"status": "completed"', at(1))],
      convert: null,
      bench: null,
    },
  ])('$title', ({ children, convert, bench: benchmark }) => {
    expect(summarizeModelFolder(children, reading)).toEqual({
      convertStatus: convert,
      benchmarkStatus: benchmark,
    });
  });
});

describe('modelFolderSummary', () => {
  const trained = sampleProject[1].content as ContentsEntry[];
  it.each([
    {
      folder: trained[0],
      expected: {
        status: 'completed',
        convertStatus: null, // its newest conversion has no result record yet
        benchmarkStatus: 'completed',
        created: at(10),
      },
    },
    {
      folder: trained[1],
      expected: {
        status: 'in_progress',
        convertStatus: null,
        benchmarkStatus: null,
        created: at(5),
      },
    },
    {
      folder: trained[2],
      expected: { convertStatus: null, benchmarkStatus: null, created: undefined },
    },
  ])('$folder.name', ({ folder, expected }) => {
    expect(modelFolderSummary(folder, reading)).toStrictEqual(expected);
  });
});
