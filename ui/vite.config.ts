import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { fontFaces } from './vite-plugins/fontFaces.ts';

// The host serves this build from memory at app://localhost/ and answers every unknown path with
// index.html, so the page needs absolute asset paths. Style sheets come with the chunks that
// import them: the font faces (some 180 kB of rules) load with the app's frame, not ahead of the
// entry script, which a style sheet in the page's head would hold back.
export default defineConfig({
  base: '/',
  plugins: [fontFaces(), react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rollupOptions: {
      input: 'index.html',
    },
  },
});
