import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

// Pure modules and the server clients are tested in Node; components (*.test.tsx) and tests that
// declare `@vitest-environment jsdom` get a DOM.
export default defineConfig({
  plugins: [react()],
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'node',
          environment: 'node',
          include: ['src/**/*.test.ts'],
        },
      },
      {
        extends: true,
        test: {
          name: 'dom',
          environment: 'jsdom',
          include: ['src/**/*.test.tsx'],
          // A guard against hangs only: rendering and typing through jsdom takes seconds on a
          // loaded machine, and a test cut off there says nothing about the code.
          testTimeout: 20_000,
          setupFiles: ['src/test-setup.ts'],
        },
      },
    ],
  },
});
