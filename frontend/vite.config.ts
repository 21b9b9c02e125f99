import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { zarvikWasm } from './wasmModule.ts';

// The page is served from the application's asset table: everything under
// /assets/, one script bundle, one style sheet, the engine as a hashed file.
export default defineConfig(({ mode }) => ({
  base: '/',
  plugins: [react(), zarvikWasm()],
  build: {
    outDir: process.env.KV_FRONTEND_OUT ?? 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    cssCodeSplit: false,
    // The engine must stay a file of its own (served as application/wasm), and
    // the guide's screenshots keep their own hashed addresses.
    assetsInlineLimit: (file) => (file.endsWith('.wasm') || file.endsWith('.webp') ? false : undefined),
    rolldownOptions: {
      output: {
        codeSplitting: false,
        // The page tests count renders by component name.
        keepNames: mode === 'e2e',
        // The one style sheet is named after the page like the script.
        assetFileNames: (asset) =>
          asset.names.some((n) => n.endsWith('.css')) ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
  // The workers: the model slicer's (modelWorker.ts) and the file importers'
  // (importWorker.ts), each with an engine instance of its own, and the
  // autosave's snapshot worker (snapshotWorker.ts); emitted as
  // <name>.worker-<hash>.js.
  worker: {
    format: 'es',
    plugins: () => [zarvikWasm()],
    rolldownOptions: {
      output: { entryFileNames: (chunk) => `assets/${chunk.name.replace(/Worker$/, '.worker')}-[hash].js` },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    environment: 'node',
  },
}));
