import Box from '@mui/material/Box';
import { SimpleTreeView } from '@mui/x-tree-view/SimpleTreeView';
import { TreeItem } from '@mui/x-tree-view/TreeItem';
import { type KeyboardEvent, type MouseEvent, useMemo, useRef, useState } from 'react';
import { palette, withOpacity } from '../../shared/widgets/palette';
import {
  useModelSelection,
  useProjectIndex,
  useProjectList,
  useSelectedModel,
  useUserRefresh,
} from '../../workspace/contentsPollingHooks';
import { useSettingsStore } from '../../workspace/settingsStore';
import { ConfirmDialog } from '../../shared/widgets/ConfirmDialog';
import { CollapseIcon, ExpandIcon } from '../../shared/widgets/icons';
import { ModelContextMenu, type MenuTarget } from './ModelContextMenu';
import { ModelItemLabel } from './ModelItemLabel';
import { ModelTreeHeader } from './ModelTreeHeader';
import { buildModelTree } from './modelTreeData';
import { usePanelOpenState } from '../frame/panelOpenState';
import { useAutomaticSelection } from './useAutomaticSelection';
import { useModelDeletion } from './useModelDeletion';
import { logFailure } from '../../bridge/errors';
import { lazyDialog } from '../../shared/widgets/lazyDialog';

const SelectProjectDialog = lazyDialog(
  () => import('./SelectProjectDialog'),
  'SelectProjectDialog',
);

export const TREE_WIDTH = 240;

const tint = withOpacity(palette.primary.default, 20);

/** The column beside the rail: the project's model folders by kind, and the project switch. */
export function ModelTree() {
  const projectPath = useSettingsStore((state) => state.config?.projectPath) ?? '';
  const { tree: contents, reading } = useProjectIndex();
  const selectedPath = useSelectedModel().path;
  const selectModel = useModelSelection();
  const refresh = useUserRefresh();
  const groups = useMemo(() => buildModelTree(contents, reading), [contents, reading]);
  const [collapsed, setCollapsed] = useState<string[]>([]);
  // Every group opens again whenever the project or its listing changes, also when a project
  // comes back with the very listing it had before (a cached answer).
  const [shown, setShown] = useState({ contents, projectPath });
  if (shown.contents !== contents || shown.projectPath !== projectPath) {
    setShown({ contents, projectPath });
    setCollapsed([]);
  }
  const [isSelectProjectOpen, setIsSelectProjectOpen] = useState(false);
  const [menuTarget, setMenuTarget] = useState<MenuTarget | null>(null);
  const deletion = useModelDeletion();
  const treeRef = useRef<HTMLElement>(null);
  // Once the confirmation has gone, the focus goes back to the tree's row for the keys (the one
  // the menu came from, or after a deletion another one), not to a row that may be gone.
  const focusTree = () => {
    treeRef.current?.querySelector<HTMLElement>('[role="treeitem"][tabindex="0"]')?.focus();
  };
  useAutomaticSelection(contents, selectedPath !== null);
  // Observed while the tree is shown, so a vanished project is noticed and the saved one is kept
  // in step with the server's list; the project dialog only reads it.
  useProjectList();

  const expandedItems = groups
    .map((group) => group.path)
    .filter((path) => !collapsed.includes(path));
  const groupPaths = new Set(groups.map((group) => group.path));

  const onExpandedItemsChange = (_event: unknown, itemIds: string[]) => {
    setCollapsed([...groupPaths].filter((path) => !itemIds.includes(path)));
  };

  // A click, Enter or Space on a row: the tree asks for the selection to change.
  const onSelectedItemsChange = (_event: unknown, itemId: string | null) => {
    if (itemId === null || itemId === selectedPath || groupPaths.has(itemId)) return;
    selectModel(itemId);
    usePanelOpenState.getState().resetOpenState();
  };

  const openMenu = (event: MouseEvent, path: string) => {
    event.preventDefault();
    event.stopPropagation();
    setMenuTarget({ path, x: event.clientX, y: event.clientY });
  };

  // The context-menu key and Shift+F10 open the row's menu under its line, as a right click does
  // at the pointer.
  const openMenuByKey = (event: KeyboardEvent<HTMLLIElement>, path: string) => {
    if (event.key !== 'ContextMenu' && !(event.shiftKey && event.key === 'F10')) return;
    event.preventDefault();
    event.stopPropagation();
    const line = event.currentTarget.querySelector('.MuiTreeItem-content') ?? event.currentTarget;
    const { left, bottom } = line.getBoundingClientRect();
    setMenuTarget({ path, x: left + 16, y: bottom + 6 });
  };

  const refreshNow = () => {
    refresh().catch(logFailure('Refreshing the contents failed'));
  };

  return (
    <Box
      component="aside"
      ref={treeRef}
      className="custom-scrollbar"
      data-testid="model-tree"
      sx={{
        width: TREE_WIDTH,
        flexShrink: 0,
        height: '100%',
        overflowX: 'hidden',
        overflowY: 'auto',
        backgroundColor: palette.black[700],
      }}
    >
      <ModelTreeHeader
        projectPath={projectPath}
        onSelectProject={() => setIsSelectProjectOpen(true)}
        onRefresh={refreshNow}
      />
      {projectPath !== '' && groups.length > 0 && (
        <SimpleTreeView
          aria-label="Models"
          expandedItems={expandedItems}
          onExpandedItemsChange={onExpandedItemsChange}
          selectedItems={selectedPath}
          onSelectedItemsChange={onSelectedItemsChange}
          slots={{ expandIcon: CollapseIcon, collapseIcon: ExpandIcon }}
          sx={{ px: 1, pb: 2 }}
        >
          {groups.map((group) => (
            <TreeItem
              key={group.path}
              itemId={group.path}
              disableSelection
              label={group.name}
              slotProps={{ label: { style: { fontSize: 16, color: palette.gray[700] } } }}
            >
              {group.children.map((node) => (
                <TreeItem
                  key={node.path}
                  itemId={node.path}
                  label={<ModelItemLabel node={node} />}
                  onContextMenu={(event) => openMenu(event, node.path)}
                  onKeyDown={(event) => openMenuByKey(event, node.path)}
                  sx={
                    menuTarget?.path === node.path
                      ? { '& > .MuiTreeItem-content': { backgroundColor: tint } }
                      : undefined
                  }
                />
              ))}
            </TreeItem>
          ))}
        </SimpleTreeView>
      )}
      <ModelContextMenu
        target={menuTarget}
        onClose={() => setMenuTarget(null)}
        onDelete={(path) => {
          setMenuTarget(null);
          deletion.openConfirm('train', path);
        }}
      />
      <ConfirmDialog
        open={deletion.isOpen}
        content={deletion.content}
        target={deletion.targetPath}
        onClose={deletion.closeConfirm}
        onClosed={focusTree}
        onConfirm={() => {
          deletion.confirmDelete().catch(logFailure('Deleting the model failed'));
        }}
      />
      <SelectProjectDialog
        open={isSelectProjectOpen}
        onClose={() => setIsSelectProjectOpen(false)}
      />
    </Box>
  );
}
