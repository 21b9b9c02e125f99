// The page as CMake packs it: the engine file is a hashed asset under
// /assets/, fetched as application/wasm, and the page runs on it.
import fs from 'node:fs';
import path from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { distDir, launch, newContext, openPage, serveDist } from './harness';

const folder = path.join(distDir(), 'assets');
const assets = fs.existsSync(folder) ? fs.readdirSync(folder) : [];
const wasm = assets.filter((n) => n.endsWith('.wasm'));

// A build with the engine turned off packs the stand-in instead; nothing to check then.
describe.skipIf(wasm.length === 0)('the page of the build tree', () => {
  let browser: Browser;
  let server: Awaited<ReturnType<typeof serveDist>>;

  beforeAll(async () => {
    server = await serveDist();
    browser = await launch();
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('is packed as one script, one style sheet, its workers and the engine once, hashed', () => {
    // Beside the code only the user guide's pictures, each a file of its own.
    const code = assets.filter((name) => !name.endsWith('.webp'));
    const kinds = code.map((name) => name.replace(/-[\w-]+\./, '-<hash>.'));
    expect(kinds.filter((k) => !k.includes('.worker-'))).toEqual(
      expect.arrayContaining(['index-<hash>.css', 'index-<hash>.js', 'zarvik_wasm_bg-<hash>.wasm']));
    expect(kinds).toContain('model.worker-<hash>.js');
    expect(kinds).toContain('import.worker-<hash>.js');
    expect(wasm).toEqual([expect.stringMatching(/^zarvik_wasm_bg-[\w-]+\.wasm$/)]);
  });

  it('fetches the engine as application/wasm and opens its first tab on it', async () => {
    const context = await newContext(browser);
    const page = await openPage(context, server.url);
    await page.waitForSelector('.pm-project-tab');
    const fetched = await page.evaluate(() => performance.getEntriesByType('resource')
      .map((entry) => new URL(entry.name).pathname).filter((p) => p.endsWith('.wasm')));
    expect(fetched).toEqual([`/assets/${wasm[0]}`]);
    const type = await page.evaluate(async (url) => (await fetch(url)).headers.get('content-type'), fetched[0]);
    expect(type).toBe('application/wasm');
    expect(await page.locator('.pm-project-tab').allTextContents()).toEqual(['Untitled 1']);
    expect(await page.locator('.pm-sheet-tab').allTextContents()).toEqual(['Artboard 1']);
    await context.close();
  });
});
