import { describe, expect, it } from 'vitest';
import { datasetOptions } from './datasetOptions';

describe('datasetOptions', () => {
  const datasets = { 'Object Detection': ['coco', 'voc'], 'Image Classification': [] };
  it.each([
    {
      title: 'the task’s names in order',
      datasets,
      label: 'Object Detection',
      names: ['coco', 'voc'],
    },
    { title: 'a task without datasets', datasets, label: 'Image Classification', names: [] },
    {
      title: 'a task missing from the listing',
      datasets,
      label: 'Sementic Segmentation',
      names: [],
    },
    { title: 'no listing', datasets: null, label: 'Object Detection', names: [] },
    { title: 'no preset yet', datasets: undefined, label: 'Object Detection', names: [] },
    { title: 'a label that is an object key', datasets, label: 'constructor', names: [] },
  ])('$title', ({ datasets: listing, label, names }) => {
    expect(datasetOptions(listing, label)).toEqual(names);
  });
});
