import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The UI is a stack of layers; a folder imports only from the layers below it (type-only imports
// too). Feature folders inside screens/ and tasks/ import only their own frame/ among their
// siblings; features meet in a page or in the routes.
const layers = ['bridge', 'shared', 'workspace', 'tasks', 'screens', 'app'];

function higherThan(layer) {
  return layers.slice(layers.indexOf(layer) + 1);
}

function upwardImport(layer) {
  const higher = higherThan(layer);
  return {
    regex: `^\\.{1,2}/(.*/)?(${higher.join('|')})(/|$)`,
    message: `${layer}/ is below ${higher.join(', ')}: import only from the layers beneath it.`,
  };
}

function siblingImport(depth, shared = ['frame']) {
  return {
    regex: `^${'\\.\\./'.repeat(depth)}(?!(${shared.join('|')})/)[^./][^/]*/`,
    message: `A feature folder imports only ${shared.join(', ')} among its siblings.`,
  };
}

// The shared folders of a layer know no feature: not even the modules beside the feature folders
// (such as tasks/taskTable.ts, which lists every task).
function featureTableImport(depth) {
  return {
    regex: `^${'\\.\\./'.repeat(depth)}[^./][^/]*$`,
    message: 'A shared folder imports no module that lists the features.',
  };
}

// Zod's classic API weighs some 60 kB more script in every window that validates than the
// functional one of the same package, which does the same checks.
const classicZod = ['zod', 'zod/v4'].map((name) => ({
  name,
  message: "Import { z } from 'zod/mini': the classic API adds ~60 kB to every window.",
}));

// MUI's own tooltip stays open when the pointer leaves for another window and, placed at its
// element, takes clicks meant for what lies under it; the shared one does neither.
const muiTooltip = [
  { name: '@mui/material/Tooltip' },
  { name: '@mui/material', importNames: ['Tooltip'] },
].map((path) => ({
  ...path,
  message: "Import { Tooltip } from shared/widgets/Tooltip, the app's one kind of tooltip.",
}));

// Every block of the rule lists these paths, since a later block replaces an earlier one's.
const restrictImports = (...patterns) => ({
  'no-restricted-imports': ['error', { paths: [...classicZod, ...muiTooltip], patterns }],
});

function layerBlocks() {
  const blocks = layers
    .filter((layer) => layer !== 'app')
    .map((layer) => ({
      files: [`src/${layer}/**/*.{ts,tsx}`],
      rules: restrictImports(upwardImport(layer)),
    }));
  // The task pages also share the example code view and the pickers, which, like the frame, know
  // no task of their own.
  const taskWidgets = ['frame', 'exampleCode', 'pickers'];
  const features = [
    { layer: 'screens', base: ['frame'], shared: ['frame'] },
    { layer: 'tasks', base: taskWidgets, shared: taskWidgets },
  ];
  for (const { layer, base, shared } of features) {
    const baseFolders = `{${base.join(',')}}`;
    blocks.push(
      {
        files: [`src/${layer}/*/*.{ts,tsx}`],
        rules: restrictImports(upwardImport(layer), siblingImport(1, shared)),
      },
      {
        files: [`src/${layer}/*/*/**/*.{ts,tsx}`],
        rules: restrictImports(upwardImport(layer), siblingImport(2, shared)),
      },
      {
        files: [`src/${layer}/${baseFolders}/*.{ts,tsx}`],
        rules: restrictImports(upwardImport(layer), siblingImport(1), featureTableImport(1)),
      },
      {
        files: [`src/${layer}/${baseFolders}/*/**/*.{ts,tsx}`],
        rules: restrictImports(upwardImport(layer), siblingImport(2), featureTableImport(2)),
      },
    );
  }
  // The data layer does not reach up into its own screens.
  blocks.push({
    files: ['src/workspace/*.{ts,tsx}'],
    rules: restrictImports(upwardImport('workspace'), {
      regex: '^\\./(login|setup)/',
      message: 'The data layer does not import the login or set-up screens.',
    }),
  });
  return blocks;
}

export default defineConfig(
  { ignores: ['dist/', 'coverage/', 'node_modules/'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, tseslint.configs.recommendedTypeChecked],
    languageOptions: {
      globals: globals.browser,
      parserOptions: {
        projectService: true,
        tsconfigRootDir: import.meta.dirname,
      },
    },
    plugins: { 'react-hooks': reactHooks },
    rules: reactHooks.configs.recommended.rules,
  },
  { files: ['src/**/*.{ts,tsx}'], rules: restrictImports() },
  ...layerBlocks(),
  // The layer rule keeps imports pointing down; this catches circles inside one layer as well,
  // type-only imports included. Tests import what they test and are left out, as nothing imports
  // them.
  {
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/**/*.test.{ts,tsx}'],
    plugins: { 'import-x': importX },
    settings: {
      'import-x/extensions': ['.ts', '.tsx'],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx'] })],
    },
    rules: { 'import-x/no-cycle': ['error', { includeTypes: true, ignoreExternal: true }] },
  },
  // The one place that wraps MUI's tooltip.
  {
    files: ['src/shared/widgets/Tooltip.tsx'],
    rules: {
      'no-restricted-imports': ['error', { paths: classicZod, patterns: [upwardImport('shared')] }],
    },
  },
  {
    files: ['*.config.ts', 'vite-plugins/**/*.ts'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['**/*.{js,mjs}'],
    extends: [js.configs.recommended],
    languageOptions: { globals: globals.node },
  },
);
