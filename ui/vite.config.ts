import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { fontFaces } from './vite-plugins/fontFaces';

// The host serves this build from memory at app://localhost/ and answers every unknown path with
// index.html, so the page needs absolute asset paths and a fixed, small set of files.
export default defineConfig({
  base: '/',
  plugins: [fontFaces(), react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      input: 'index.html',
    },
  },
});
