import { defineConfig } from 'vitest/config';

// The guide's screenshots and the help benchmark, on the built page in Debian's Chromium.
export default defineConfig({
  test: {
    include: ['tests/shots/**/*.shots.ts', 'bench/**/*_bench.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 180_000,
    hookTimeout: 120_000,
  },
});
