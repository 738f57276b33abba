// The state every caller of the ConfirmDialog keeps. The target is reset only after the dialog has
// faded out, so its text does not change while it is still visible.

import { useCallback, useEffect, useRef, useState } from 'react';
import type { TaskType } from '../../shared/vocabulary';
import { deleteConfirmationText } from '../../shared/texts';

export const CONFIRM_RESET_DELAY_MS = 500;

interface Target {
  task: TaskType;
  path: string;
}

const defaultTarget: Target = { task: 'train', path: '' };

export interface DeleteConfirmation {
  isOpen: boolean;
  targetTask: TaskType;
  targetPath: string;
  content: string;
  openConfirm: (task: TaskType, path: string) => void;
  closeConfirm: () => void;
}

export function useDeleteConfirmation(): DeleteConfirmation {
  const [isOpen, setIsOpen] = useState(false);
  const [target, setTarget] = useState<Target>(defaultTarget);
  const pendingReset = useRef<ReturnType<typeof setTimeout> | null>(null);

  const dropPendingReset = useCallback(() => {
    if (pendingReset.current !== null) clearTimeout(pendingReset.current);
    pendingReset.current = null;
  }, []);

  useEffect(() => dropPendingReset, [dropPendingReset]);

  const openConfirm = useCallback(
    (task: TaskType, path: string) => {
      dropPendingReset();
      setTarget({ task, path });
      setIsOpen(true);
    },
    [dropPendingReset],
  );

  const closeConfirm = useCallback(() => {
    setIsOpen(false);
    dropPendingReset();
    pendingReset.current = setTimeout(() => {
      pendingReset.current = null;
      setTarget(defaultTarget);
    }, CONFIRM_RESET_DELAY_MS);
  }, [dropPendingReset]);

  return {
    isOpen,
    targetTask: target.task,
    targetPath: target.path,
    content: deleteConfirmationText(target.task),
    openConfirm,
    closeConfirm,
  };
}
