import { z } from 'zod/mini';

export const PROJECT_NAME_MAX_LENGTH = 30;

export const newProjectFormSchema = z.object({
  projectPath: z.string().check(
    z.minLength(1, 'project path is required'),
    z.maxLength(PROJECT_NAME_MAX_LENGTH, 'The maximum length of the project path is 30.'),
    // The name becomes one folder at the server's root: a "/" would ask for a folder inside a
    // folder that does not exist, and the server refuses hidden names (a leading ".").
    z.refine((name) => !name.includes('/'), 'A project name cannot contain "/".'),
    z.refine((name) => !name.startsWith('.'), 'A project name cannot start with ".".'),
    z.refine(
      // eslint-disable-next-line no-control-regex
      (name) => !/[\u0000-\u001f\u007f]/.test(name),
      'A project name cannot contain control characters.',
    ),
    z.refine((name) => name.trim() !== '', 'A project name cannot be only spaces.'),
  ),
});

export type NewProjectForm = z.infer<typeof newProjectFormSchema>;

export const DUPLICATE_PROJECT_MESSAGE = 'project path is duplicated';
