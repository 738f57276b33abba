import { describe, expect, it } from 'vitest';
import { type ModelPageInputs, type ModelPageState, modelPageState } from './modelPageState';

const loadedWithModel: ModelPageInputs = {
  isServerMissing: false,
  isProjectListLoaded: true,
  projectPath: 'demo',
  isContentsLoaded: true,
  contentsCount: 3,
  hasSelectedPath: true,
  hasSelectedModel: true,
};

describe('modelPageState', () => {
  it.each<[string, Partial<ModelPageInputs>, ModelPageState]>([
    ['a readable selected model', {}, 'detail'],
    ['no server set', { isServerMissing: true, projectPath: '' }, 'missingServer'],
    ['no project after the list came', { projectPath: '' }, 'missingProject'],
    ['no project before the list came', { projectPath: '', isProjectListLoaded: false }, 'detail'],
    ['a selected model without readable results', { hasSelectedModel: false }, 'unreadableModel'],
    [
      'a listing with nothing selected',
      { hasSelectedPath: false, hasSelectedModel: false },
      'emptyProject',
    ],
    [
      'an empty listing',
      { hasSelectedPath: false, hasSelectedModel: false, contentsCount: 0 },
      'nothing',
    ],
    [
      'nothing fetched yet',
      { hasSelectedPath: false, hasSelectedModel: false, isContentsLoaded: false },
      'nothing',
    ],
  ])('%s', (_, change, expected) => {
    expect(modelPageState({ ...loadedWithModel, ...change })).toBe(expected);
  });
});
