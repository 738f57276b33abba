// The words every part of the app shares: task types, statuses, vision tasks, compression methods,
// the folder kinds of a project and the names of the toolkit's result files.

// The task types are the rows of the task table.
export { TASK_TYPES, type TaskType } from './taskFacts';

export const TASK_STATUSES = ['completed', 'in_progress', 'error', 'stopped'] as const;
export type TaskStatus = (typeof TASK_STATUSES)[number];

export interface StatusDisplay {
  text: string;
  colour: string;
}

export const statusDisplays: Record<TaskStatus, StatusDisplay> = {
  completed: { text: 'Completed', colour: '#7697F5' },
  in_progress: { text: 'In progress', colour: '#55BD6C' },
  error: { text: 'Error', colour: '#D35D5B' },
  stopped: { text: 'Stop', colour: '#D35D5B' },
};

/** A run that ended without its results: failed, or stopped before it finished. */
export function isFailedStatus(status: string | null | undefined): boolean {
  return status === 'error' || status === 'stopped';
}

export function isTaskStatus(value: unknown): value is TaskStatus {
  return (TASK_STATUSES as readonly unknown[]).includes(value);
}

/** How a status read from a result file is shown; undefined for a word the app does not know. */
export function statusDisplay(status: string | null | undefined): StatusDisplay | undefined {
  return isTaskStatus(status) ? statusDisplays[status] : undefined;
}

export const VISION_TASKS = ['detection', 'classification', 'segmentation'] as const;
export type VisionTask = (typeof VISION_TASKS)[number];

/** Also the names of the task folders under "datasets" on the server, spelled as they are there. */
export const visionTaskLabels: Record<VisionTask, string> = {
  detection: 'Object Detection',
  classification: 'Image Classification',
  segmentation: 'Sementic Segmentation',
};

/** In the fixed order of the compression charts. */
export const COMPRESSION_METHODS = ['PR_GM', 'PR_L2', 'FD_SVD', 'FD_TK'] as const;
export type CompressionMethod = (typeof COMPRESSION_METHODS)[number];

export const compressionMethodLabels: Record<CompressionMethod, string> = {
  PR_GM: 'Geometric Median Pruning',
  PR_L2: 'L2 Norm Pruning',
  FD_SVD: 'Singular Value Decomposition',
  FD_TK: 'Tucker Decomposition',
};

export const TRAINED_MODELS = 'Trained models';
export const TRAINER_MODELS = 'Trainer models';
export const COMPRESSED_MODELS = 'Compressed models';
export const CONVERTED = 'Converted';

/** Top-level folders of a project that hold model folders. */
export const MODEL_FOLDER_KINDS = [TRAINED_MODELS, TRAINER_MODELS, COMPRESSED_MODELS, CONVERTED];

export const METADATA_FILE = 'metadata.json';
export const BENCHMARK_FILE = 'benchmark.json';
