// Reads the model tree as the main window draws it.

/** The tree as drawn: groups in order, each with its model rows (name, dot colour, marks). */
export function readTree(s) {
  return s.execute(`
    const label = (item) => item.querySelector(':scope > .MuiTreeItem-content .MuiTreeItem-label');
    return [...document.querySelectorAll('[data-testid="model-tree"] [role="tree"] > [role="treeitem"]')]
      .map((group) => ({
        name: label(group).textContent,
        models: [...group.querySelectorAll('[role="group"] [role="treeitem"]')].map((item) => ({
          name: label(item).textContent,
          colour: item.querySelector('[data-testid="status-dot"]')?.dataset.colour ?? null,
          marks: [...item.querySelectorAll('[data-testid$="-mark"]')].map((m) => m.dataset.testid),
        })),
      }));`);
}

export const treeTitle = (s) =>
  s.execute(`return document.querySelector('[data-testid="model-tree"] button')?.textContent ?? ''`);

/** Waits until the tree shows `project` with a model row named `model` (or any row). */
export async function waitForTree(s, project, model = null) {
  await s.waitFor(`the tree of ${project}`, async () => {
    if ((await treeTitle(s)) !== project) return false;
    const names = (await readTree(s)).flatMap((g) => g.models.map((m) => m.name));
    return model === null ? names.length > 0 : names.includes(model);
  }, 30000);
}

/** The name of the model row the tree has selected, or null. */
export const selectedRow = (s) =>
  s.execute(`return document.querySelector('[data-testid="model-tree"] [aria-selected="true"] .MuiTreeItem-label')?.textContent ?? null`);

/** Selects the model row `name` as the user does, and waits until the tree shows it selected. */
export async function selectModel(s, name) {
  await s.clickWhenFree(`//*[@role="treeitem"][not(.//*[@role="treeitem"])][.//p[normalize-space()="${name}"]]/div`);
  await s.waitFor(`${name} selected`, async () => (await selectedRow(s)) === name);
}
