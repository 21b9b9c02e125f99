// An image of an extreme shape (10^8 x 1 pixels, a 97 KB file) placed from
// the File menu: refused from its header with the sentence, before the page
// or the native side decodes a pixel of it, and nothing is placed.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { chooseFromFileMenu, distDir, fakeCalls, fakeAnswer, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const STRIP = Array.from(fs.readFileSync(path.join(import.meta.dirname, '../../../app/tests/fixtures/trace/strip-1e8x1.png')));
const rects = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);

const objectCount = (page: Page) => kv<number>(page, 'kv.editor.objectsInRect(-1e9, -1e9, 1e9, 1e9, false).length');

describe('Import → Image… of a strip of 10^8 x 1 pixels', () => {
  it('shows the sentence that names its size and places nothing', async () => {
    const page = await openWithProject(suite, rects);
    expect(await objectCount(page)).toBe(1);
    await fakeAnswer(page, 'plugin:dialog|open', '/w/strip.png');
    await fakeAnswer(page, 'read_binary_file', STRIP);
    await chooseFromFileMenu(page, 'Import', 'Image…');
    const dialog = page.getByRole('dialog', { name: /strip\.png/ });
    await dialog.waitFor();
    expect(await dialog.locator('.pm-error-line').textContent())
      .toBe('This image is too large (100000000 x 1 pixels): a side may be at most 32,768 pixels.');
    const screens = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(screens, { recursive: true });
    await page.screenshot({ path: path.join(screens, 'image-strip-refused.png') });
    expect(await objectCount(page)).toBe(1);
    expect(await fakeCalls(page, 'transparent_cutout')).toEqual([]);
    await page.close();
  });
});
