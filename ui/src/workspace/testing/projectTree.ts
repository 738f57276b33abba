// Small builders of fetched project trees (as the project fetch returns them) for unit tests.

import type { ContentsEntry } from '../contentsEntry';

function nameOf(path: string): string {
  return path.split('/').pop() ?? path;
}

export function dir(path: string, content: ContentsEntry[], created?: string): ContentsEntry {
  return { name: nameOf(path), path, type: 'directory', created, mimetype: null, content };
}

/** A JSON file; a string value is taken as the file's raw text. */
export function jsonFile(path: string, value: unknown, created?: string): ContentsEntry {
  const content = typeof value === 'string' ? value : JSON.stringify(value);
  return { name: nameOf(path), path, type: 'file', created, mimetype: 'application/json', content };
}

/** An ISO time `minutes` after a fixed start, so that tests read as an order of events. */
export function at(minutes: number): string {
  return new Date(Date.UTC(2024, 0, 1, 0, minutes)).toISOString();
}
