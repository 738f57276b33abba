import { describe, expect, it } from 'vitest';
import { projectEntries } from './newProject';
import { newProjectFormSchema } from './newProjectForm';

describe('project name', () => {
  it.each([
    ['', 'project path is required'],
    ['p', undefined],
    ['x'.repeat(30), undefined],
    ['x'.repeat(31), 'The maximum length of the project path is 30.'],
    ['a/b c', 'A project name cannot contain "/".'],
    ['/', 'A project name cannot contain "/".'],
    ['.hidden', 'A project name cannot start with ".".'],
    ['..', 'A project name cannot start with ".".'],
    ['tab\there', 'A project name cannot contain control characters.'],
    ['   ', 'A project name cannot be only spaces.'],
    ['a b\\c café?#', undefined],
    ['v1.2', undefined],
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
