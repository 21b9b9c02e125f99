// The page built against an engine module: the engine file is a hashed asset
// under /assets/, fetched as application/wasm, and the page runs on it.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildDist, distDir, launch, newContext, openPage, serveDist } from './harness';

let dir: string;
let browser: Browser;
let server: Awaited<ReturnType<typeof serveDist>>;

beforeAll(async () => {
  dir = buildDist({ wasmDir: path.join(import.meta.dirname, 'fixtures/wasm-module') });
  server = await serveDist(dir);
  browser = await launch();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

describe('engine module', () => {
  it('is packed as one script, one style sheet, the model and snapshot workers and the hashed engine file', () => {
    const assets = fs.readdirSync(path.join(dir, 'assets'));
    // Beside the code only the user guide's pictures, each a file of its own.
    const code = assets.filter((name) => !name.endsWith('.webp'));
    const kinds = code.map((name) => name.replace(/-[\w-]+\./, '-<hash>.')).sort();
    expect(kinds).toEqual(['index-<hash>.css', 'index-<hash>.js', 'model.worker-<hash>.js', 'snapshot.worker-<hash>.js',
      'zarvik_wasm_bg-<hash>.wasm']);
  });

  it('is loaded by the page, which opens its first tab on it', async () => {
    const context = await newContext(browser);
    const page = await openPage(context, server.url);
    await page.waitForSelector('.pm-project-tab');
    const loaded = await page.evaluate(() => (window as unknown as { __KV_WASM_LOADED__: unknown }).__KV_WASM_LOADED__);
    expect(loaded).toEqual({ url: expect.stringMatching(/^\/assets\/zarvik_wasm_bg-[\w-]+\.wasm$/), type: 'application/wasm' });
    expect(await page.locator('.pm-project-tab').allTextContents()).toEqual(['Untitled 1']);
    expect(await page.locator('.pm-sheet-tab').allTextContents()).toEqual(['Artboard 1']);
    await page.close();
  });
});

// The page CMake built (on the real engine unless it was turned off).
describe('the page of the build tree', () => {
  const folder = path.join(distDir(), 'assets');
  const wasm = fs.existsSync(folder) ? fs.readdirSync(folder).filter((n) => n.endsWith('.wasm')) : [];
  it.skipIf(wasm.length === 0)('carries the engine once, under the name its loader asks for', () => {
    expect(wasm).toEqual([expect.stringMatching(/^zarvik_wasm_bg-[\w-]+\.wasm$/)]);
  });
});
