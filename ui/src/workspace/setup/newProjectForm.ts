import { z } from 'zod';

export const PROJECT_NAME_MAX_LENGTH = 30;

export const newProjectFormSchema = z.object({
  projectPath: z
    .string()
    .min(1, 'project path is required')
    .max(PROJECT_NAME_MAX_LENGTH, 'The maximum length of the project path is 30.'),
});

export type NewProjectForm = z.infer<typeof newProjectFormSchema>;

export const DUPLICATE_PROJECT_MESSAGE = 'project path is duplicated';
