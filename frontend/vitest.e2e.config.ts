import os from 'node:os';
import { defineConfig } from 'vitest/config';

// The page tests: the built page in Debian's Chromium, served from 127.0.0.1.
// Files run beside each other, a worker for every two cores (ctest runs each
// file as an entry of its own).
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.test.ts'],
    globalSetup: ['tests/e2e/globalSetup.ts'],
    environment: 'node',
    // On a loaded machine a page test takes several times as long as it does
    // on an idle one (a test of 8 s was seen to take 65), and a file that
    // builds its own page does so in its set-up: the limits only end a test
    // that hangs.
    testTimeout: 180_000,
    hookTimeout: 180_000,
    maxWorkers: Math.max(1, Math.floor(os.availableParallelism() / 2)),
    // A poll waits for the state it checks; its limit only ends a test that
    // would fail anyway. A second (the default) is too short a wait for a
    // page on a busy machine.
    expect: { poll: { timeout: 30_000 } },
  },
});
