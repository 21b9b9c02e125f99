// Imports as a user meets them on the real engine: each file is read by a
// worker with its own engine, so a file that makes the importer abort ends
// with a sentence and every open tab goes on editing; a slow import shows
// its progress and a Cancel that ends the worker.
import type { Page, Route } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { artboardPoint, chooseFromFileMenu, fakeAnswer, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const rects = project(600, 400, [[{ id: 1, x: 100, y: 100, w: 80, h: 60 }]]);

const tabNames = (page: Page) => page.locator('.pm-project-tab-name').allTextContents();

const choose = chooseFromFileMenu;

/** An ordinary drawing of many small squares, which takes the importer tens of megabytes. */
function manyPaths(count: number): string {
  const paths: string[] = [];
  for (let i = 0; i < count; i++) paths.push(`<path d="M${i % 200} ${Math.floor(i / 200)}h0.5v0.5h-0.5z"/>`);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">${paths.join('')}</svg>`;
}

async function objectCount(page: Page): Promise<number> {
  return kv<number>(page, 'kv.editor.objectSummaries().length');
}

describe('imports in a worker', () => {
  it('a file that makes the importer abort ends with a sentence, and every tab still edits', async () => {
    const page = await openWithProject(suite, rects, { viewport: { width: 1280, height: 860 } });
    const workers: string[] = [];
    page.on('worker', (w) => workers.push(w.url()));
    // The importer is allowed 48 MiB here, so an ordinary drawing of 40,000
    // squares makes its engine fail an allocation and abort.
    await page.evaluate(() => { (globalThis as { __KV_IMPORT_MEMORY_CAP__?: number }).__KV_IMPORT_MEMORY_CAP__ = 48 << 20; });
    await fakeAnswer(page, 'plugin:dialog|open', '/w/huge.svg');
    await fakeAnswer(page, 'read_text_file', manyPaths(40_000));
    await choose(page, 'Import', 'SVG…');
    const dialog = page.getByRole('dialog', { name: 'Could not import \u201chuge.svg\u201d' });
    await dialog.waitFor({ timeout: 30_000 });
    expect(await dialog.locator('.pm-error-line').textContent())
      .toBe('This file could not be imported: it needs more memory than the importer allows.');
    expect(workers, JSON.stringify(workers)).toContainEqual(expect.stringMatching(/\/assets\/import\.worker-[\w-]+\.js$/));
    await page.screenshot({ path: '/tmp/import-worker-aborted.png' });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await tabNames(page)).toEqual(['fixture.kv']);

    // The project tab: its rectangle is picked with the mouse and nudged with a key.
    await page.mouse.click(...(await artboardPoint(page, 140, 130)));
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([1]);
    await page.keyboard.press('ArrowRight');
    const moved = await kv<number[]>(page, 'Array.from(kv.editor.objectBounds(1))');
    expect(moved[0]).toBeCloseTo(106, 6);
    // A nudge is one undo step once the keys rest.
    await expect.poll(() => kv(page, 'kv.state.projects[0].dirty')).toBe(true);

    // A new tab: a rectangle drawn with the Rectangle tool's key and a click.
    await page.getByRole('button', { name: 'New project' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2);
    expect(await objectCount(page)).toBe(0);
    await page.mouse.click(...(await artboardPoint(page, 300, 300)));
    await page.keyboard.press('r');
    await page.mouse.click(...(await artboardPoint(page, 200, 200)));
    expect(await objectCount(page)).toBe(1);
    await page.screenshot({ path: '/tmp/import-worker-tabs-edit.png' });
    await page.close();
  });

  it('a drawing an importer read with coordinates near the largest numbers opens, and the window goes on', async () => {
    // What a crafted EPS answers: an artboard and paths some 1e300 px from the origin.
    const far = JSON.stringify({ korvantile: 2, active: 0, sheets: [{ name: 'Artboard 1', doc: {
      width: 1.5e304, height: 4.6e301, next_id: 3, layers: [{ id: 2, name: 'EPS', is_group: false, objects: [{
        id: 1, name: 'EPS', transform: [1, 0, 0, 1, 0, 0], style: { fill: { color: { r: 0, g: 0, b: 0, a: 255 } } },
        geometry: { type: 'path', subpaths: [{ closed: true, anchors: [
          { point: { x: 0, y: 1.2e300 } }, { point: { x: 175, y: 1.2e300 } }, { point: { x: 175, y: 3e300 } }] }] } }] }] } }] });
    const page = await openWithProject(suite, far, { viewport: { width: 1280, height: 860 } });
    // The rulers and the grid are drawn by a bounded count of steps.
    await page.getByRole('button', { name: 'Toggle grid' }).click();
    await expect.poll(() => kv(page, 'kv.state.projects[0].view.showGrid')).toBe(true);
    await page.mouse.move(600, 400);
    await page.mouse.wheel(0, 200);
    await page.screenshot({ path: '/tmp/import-far-coordinates.png' });
    // A new Letter document beside it edits as usual.
    await page.getByRole('button', { name: 'New', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'New document' });
    await dialog.getByLabel('Size', { exact: true }).selectOption({ label: 'Letter' });
    await dialog.getByRole('button', { name: 'Create' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2);
    await page.keyboard.press('r');
    await page.mouse.click(...(await artboardPoint(page, 200, 200)));
    expect(await objectCount(page)).toBe(1);
    await page.close();
  });

  it('a slow import shows its progress; Cancel ends it without a word and the tabs stay as they were', async () => {
    const page = await openWithProject(suite, rects, { viewport: { width: 1280, height: 860 } });
    // The importer's script is held back, as on a slow machine: the worker cannot start.
    let held: Route | null = null;
    await page.route(/\/assets\/import\.worker-[\w-]+\.js$/, (route) => { held = route; });
    const before = await kv<string>(page, 'kv.editor.toJson()');
    await fakeAnswer(page, 'plugin:dialog|open', '/w/slow.pdf');
    await fakeAnswer(page, 'read_binary_file', Array.from(Buffer.from('%PDF-1.4\n%%EOF\n')));
    await choose(page, 'Import', 'PDF…');
    const progress = page.getByRole('dialog', { name: 'Importing \u201cslow.pdf\u201d' });
    await progress.waitFor();
    expect(await progress.getByRole('status').textContent()).toBe('Starting the importer\u2026');
    expect(await progress.getByRole('progressbar', { name: 'Import progress' }).count()).toBe(1);
    await progress.screenshot({ path: '/tmp/import-worker-progress.png' });
    await progress.getByRole('button', { name: 'Cancel' }).click();
    await progress.waitFor({ state: 'detached' });
    expect(await page.getByRole('dialog').count()).toBe(0);
    expect(await tabNames(page)).toEqual(['fixture.kv']);
    expect(await kv<string>(page, 'kv.editor.toJson()')).toBe(before);
    expect(await kv(page, 'kv.state.importing')).toBeNull();
    await (held as Route | null)?.abort();
    await page.close();
  });
});
