import { defineConfig } from 'vitest/config';

// Page benchmarks: figures printed, nothing asserted; run by hand with
//   npx vitest run -c vitest.bench.config.ts
export default defineConfig({
  test: {
    dir: '..',
    include: ['bench/frontend/**/*_chromium.ts', 'bench/frontend/**/*_bench.ts'],
    environment: 'node',
    testTimeout: 300_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
