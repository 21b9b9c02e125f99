// Building the page for the tests and starting Chromium: shared by the
// harness and the run's set-up (which runs outside any test file).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { LaunchOptions } from 'playwright-core';

// What the run's set-up hands every test file (absent outside the page-test run).
declare module 'vitest' {
  export interface ProvidedContext {
    kvE2eDist?: string;
  }
}

export function chromiumOptions(): LaunchOptions {
  return {
    executablePath: process.env.KV_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  };
}

/**
 * A build of the page in a temporary folder: `development` has React's
 * double effects on; `wasmDir` builds against an engine module in that folder.
 */
export function buildDist(options: { development?: boolean; wasmDir?: string; mode?: 'e2e' } = {}): string {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-dist-'));
  const root = path.join(import.meta.dirname, '../..');
  const env: Record<string, string | undefined> = { ...process.env };
  if (options.wasmDir) env.KV_WASM_MODULE_DIR = options.wasmDir;
  else if (options.mode === 'e2e') env.KV_WASM_MODULE_DIR ??= path.join(root, '../build/wasm/zarvik-wasm');
  if (options.development) env.NODE_ENV = 'development';
  else delete env.NODE_ENV;
  const mode = options.mode ? ['--mode', options.mode] : options.development ? ['--mode', 'development'] : [];
  const run = spawnSync(path.join(root, 'node_modules/.bin/vite'),
    ['build', ...mode, '--outDir', out, '--emptyOutDir', '--logLevel', 'error'],
    { cwd: root, env, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`page build failed: ${run.stderr}`);
  return out;
}

