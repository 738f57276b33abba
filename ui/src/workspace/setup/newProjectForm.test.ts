import { describe, expect, it } from 'vitest';
import { projectEntries } from './newProject';
import { newProjectFormSchema } from './newProjectForm';

describe('project name', () => {
  it.each([
    ['', 'project path is required'],
    ['p', undefined],
    ['x'.repeat(30), undefined],
    ['x'.repeat(31), 'The maximum length of the project path is 30.'],
  ])('%j: %s', (projectPath, message) => {
    const result = newProjectFormSchema.safeParse({ projectPath });
    expect(result.success ? undefined : result.error.issues[0].message).toBe(message);
  });
});

describe('project entries', () => {
  it('makes the kind folders and the marker without spaces in its text', () => {
    expect(projectEntries('demo')).toEqual([
      { path: 'demo/Trained models', model: { type: 'directory' } },
      { path: 'demo/Compressed models', model: { type: 'directory' } },
      {
        path: 'demo/metadata.json',
        model: { type: 'file', format: 'text', content: '{"isProjectFolder":true}' },
      },
    ]);
  });
});
