// The Library window on the real engine with a fake catalogue: categories
// and counts, search, the stale and failed lists, pictures as blob images
// (their scripts never run), inserting centred and grouped, and a long list
// that asks only for the pictures on screen.
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { fakeCalls, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const board = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 20, h: 20 }]]);

const SVG = (body: string) => `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">${body}</svg>`;
const TWO = SVG('<rect x="0" y="0" width="10" height="10" fill="#ff0000"/><circle cx="30" cy="10" r="10" fill="#0000ff"/>');
const EMPTY = SVG('');
const SCRIPTED = SVG('<script>window.parent.__kvRan = true; window.__kvRan = true;</script><rect width="40" height="20"/>');

const cat = (id: string, name: string, sortOrder: number, parentId: string | null = null) =>
  ({ id, slug: id, name, parentId, sortOrder });
const item = (id: string, title: string, categoryId: string, tags: string[] = []) =>
  ({ id, title, categoryId, tags, url: `https://x/${id}.svg`, width: 40, height: 20, bytes: 100, updatedAt: '' });

const catalog = (error: string | null = null) => ({
  updatedAt: '2026-12-01', source: error ? 'cached' : 'live', error,
  categories: [cat('leaf', 'Leaves', 1, 'nature'), cat('nature', 'Nature', 2), cat('shapes', 'Shapes', 1),
    cat('empty', 'Empty', 0)],
  items: [item('two', 'Two shapes', 'shapes', ['pair']), item('none', 'Blank', 'shapes'),
    item('oak', 'Oak <b>leaf</b>', 'leaf', ['tree', 'autumn']), item('bad', 'Broken', 'leaf')],
});

const pictures = { key: 'id', answers: { two: { svg: TWO, hash: 'h2' }, none: { svg: EMPTY, hash: 'h0' },
  oak: { svg: SCRIPTED, hash: 'h1' } }, failures: { bad: 'That element is no longer in the library.' } };

function open(answers: Record<string, unknown> = {}, failures: Record<string, unknown> = {}) {
  return openWithProject(suite, board, {
    fake: { answers: { library_catalog: catalog(), ...answers }, failures, byArg: { library_item_svg: pictures } },
  });
}

async function openLibrary(page: Page) {
  await page.getByRole('button', { name: 'Library', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Library' });
  await dialog.waitFor();
  return dialog;
}

const categoryTexts = (dialog: ReturnType<Page['getByRole']>) => dialog.locator('.pm-library-category')
  .evaluateAll((els) => els.map((e) => `${e.getAttribute('data-depth') === '1' ? '  ' : ''}${e.textContent}`));
const tileTitles = (dialog: ReturnType<Page['getByRole']>) => dialog.locator('.pm-library-tile-title').allTextContents();

describe('library window', () => {
  it('lists categories with counts, searches by category name and shows pictures as inert blob images', async () => {
    const page = await open();
    expect(await page.getByRole('button', { name: 'Library', exact: true }).getAttribute('title')).toBe('Design library');
    const dialog = await openLibrary(page);
    await dialog.locator('.pm-library-tile').first().waitFor();
    expect(await fakeCalls(page, 'library_catalog')).toEqual([{ force: false }]);
    expect(await dialog.getByRole('searchbox').evaluate((e) => e === document.activeElement)).toBe(true);
    // Shapes before Nature by sort order; Leaves under Nature, counted in it; Empty left out.
    expect(await categoryTexts(dialog)).toEqual(['All 4', 'Shapes 2', 'Nature 2', '  Leaves 2']);
    expect(await dialog.locator('footer').textContent()).toBe('4 of 4 elements. Click one to add it to the artboard.');

    await dialog.getByRole('searchbox').fill('LEAVES');
    expect(await tileTitles(dialog)).toEqual(['Oak <b>leaf</b>', 'Broken']);
    expect(await dialog.locator('footer').textContent()).toBe('2 of 4 elements. Click one to add it to the artboard.');
    const oak = dialog.locator('.pm-library-tile[data-id=oak]');
    expect(await oak.getAttribute('title')).toBe('Oak <b>leaf</b>\ntree, autumn');
    await oak.locator('img').waitFor();
    const oakSrc = await oak.locator('img').getAttribute('src');
    const img = await oak.locator('img').evaluate(async (e) => {
      const src = (e as HTMLImageElement).src;
      const blob = await (await fetch(src)).blob();
      return { scheme: src.split(':')[0], type: blob.type };
    });
    expect(img).toEqual({ scheme: 'blob', type: 'image/svg+xml' });
    await dialog.locator('.pm-library-tile[data-id=bad] .pm-library-unavailable').waitFor();
    expect(await page.evaluate(() => (window as unknown as { __kvRan?: boolean }).__kvRan)).toBeUndefined();
    expect(await dialog.locator('svg image, object, iframe').count()).toBe(0);

    await dialog.getByRole('searchbox').fill('nothing like it');
    await dialog.getByText('No elements match.').waitFor();

    // The failed picture is asked for again on the next opening, and loads.
    await page.evaluate((svg) => (window as unknown as { __KV_FAKE__: { setByArg(...a: unknown[]): void } })
      .__KV_FAKE__.setByArg('library_item_svg', 'id', 'bad', true, { svg, hash: 'hb' }), TWO);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    // Closing releases the pictures' addresses.
    expect(await page.evaluate((src) => fetch(src!).then(() => 'read', () => 'revoked'), oakSrc)).toBe('revoked');
    const again = await openLibrary(page);
    await again.locator('.pm-library-tile[data-id=bad] img').waitFor();
    const asked = (await fakeCalls(page, 'library_item_svg')).filter((a) => a.id === 'bad').length;
    expect(asked).toBe(2);
    await page.close();
  });

  it('inserts a two-shape element grouped, selected and centred, as one undo step, and closes', async () => {
    const page = await open({ library_catalog: catalog('Could not reach korvantile.test. Check your internet connection.') });
    const dialog = await openLibrary(page);
    await dialog.getByText('Showing the list from last time: Could not reach korvantile.test. Check your internet connection.')
      .waitFor();
    await dialog.locator('.pm-library-tile[data-id=two]').click();
    await dialog.waitFor({ state: 'detached' });
    const got = await kv<{ ids: number[]; box: number[]; grouped: boolean; origin: unknown; undo: boolean }>(page, `(() => {
      const ids = kv.state.selectedIds;
      const b = ids.map((id) => Array.from(kv.editor.objectBounds(id)));
      const box = [Math.min(...b.map((x) => x[0])), Math.min(...b.map((x) => x[1])),
        Math.max(...b.map((x) => x[2])), Math.max(...b.map((x) => x[3]))];
      const layer = kv.editor.groupLayerOf(ids[0]);
      const doc = JSON.parse(kv.editor.toJson()).sheets[0].doc;
      const objects = doc.layers.flatMap(function walk(l) { return [...(l.objects ?? []), ...(l.layers ?? []).flatMap(walk)]; });
      return { ids, box, grouped: layer !== undefined && ids.every((id) => kv.editor.groupLayerOf(id) === layer),
        origin: objects.find((o) => o.id === ids[0]).origin, undo: kv.editor.canUndo() };
    })()`);
    expect(got.ids.length).toBe(2);
    expect(got.grouped).toBe(true);
    expect((got.box[0] + got.box[2]) / 2).toBeCloseTo(300, 6);
    expect((got.box[1] + got.box[3]) / 2).toBeCloseTo(200, 6);
    expect(got.box[2] - got.box[0]).toBeCloseTo(40, 6);
    expect(got.origin).toEqual({ kind: 'library', title: 'Two shapes', id: 'two', hash: 'h2' });
    expect(got.undo).toBe(true);
    await kv(page, 'kv.store.undo()');
    expect(await kv<number>(page, 'kv.editor.objectSummaries().length')).toBe(1);
    await page.close();
  });

  it('inserts what fits of an element too large to read whole and says it was read only in part', async () => {
    // One path of 20,000 segments placed by ten uses of ten uses: more than one import takes in.
    const d = 'M0 0' + ' l1 1'.repeat(20000);
    const big = SVG(`<defs><path id="p" d="${d}" fill="none" stroke="#000"/><g id="g">${'<use href="#p"/>'.repeat(10)}</g>`
      + `<g id="h">${'<use href="#g"/>'.repeat(10)}</g></defs><use href="#h"/>`);
    const list = catalog();
    list.items.push(item('big', 'Big pattern', 'shapes'));
    const page = await openWithProject(suite, board, { fake: { answers: { library_catalog: list }, byArg: {
      library_item_svg: { ...pictures, answers: { ...pictures.answers, big: { svg: big, hash: 'hb' } } } } } });
    const dialog = await openLibrary(page);
    await dialog.locator('.pm-library-tile[data-id=big]').click();
    const note = page.getByRole('dialog', { name: 'Inserted \u201cBig pattern\u201d' });
    await note.waitFor();
    expect(await dialog.count()).toBe(0);
    expect(await note.locator('.pm-dialog-text').textContent()).toBe('The file was imported only in part: it holds more '
      + 'than the importer reads in one go, so some artwork is missing (simplify or split the file and import it again).');
    await page.screenshot({ path: path.join(process.env.KV_SHOT_DIR ?? os.tmpdir(), 'library-in-part.png') });
    const objects = await kv<number>(page, 'kv.editor.objectSummaries().length');
    expect(objects).toBeGreaterThan(1);
    expect(objects).toBeLessThan(101);
    await note.getByRole('button', { name: 'Close' }).click();
    await note.waitFor({ state: 'detached' });
    // The engine every tab shares still answers, and the insert is one undo step.
    await kv(page, 'kv.store.undo()');
    expect(await kv<number>(page, 'kv.editor.objectSummaries().length')).toBe(1);
    expect(JSON.parse(await kv<string>(page, 'kv.editor.toJson()')).sheets.length).toBe(1);
    await page.close();
  });

  it('leaves the document as it was for an element with nothing in it, and holds every tile while one inserts', async () => {
    const withSlow = catalog();
    withSlow.items.push(item('slow', 'Slow', 'shapes'));
    const page = await openWithProject(suite, board, {
      fake: { answers: { library_catalog: withSlow }, byArg: { library_item_svg: pictures }, hold: ['library_item_svg'] },
    });
    const before = await kv<string>(page, 'kv.editor.toJson()');
    const dialog = await openLibrary(page);
    await dialog.locator('.pm-library-tile[data-id=none]').click();
    await dialog.getByText('Couldn’t insert that. The element had nothing to insert.').waitFor();
    expect(await kv<string>(page, 'kv.editor.toJson()')).toBe(before);
    expect(await dialog.locator('.pm-library-tile:disabled').count()).toBe(0);

    // The slow element's picture and its artwork are both held: the second call is the insert.
    await dialog.locator('.pm-library-tile[data-id=slow]').click();
    await dialog.getByText('Inserting…').waitFor();
    expect(await dialog.locator('.pm-library-tile:disabled').count()).toBe(5);
    expect(await dialog.getByRole('alert').count()).toBe(0);
    const held = await page.evaluate(() => (window as unknown as { __KV_FAKE__: { pending(): { id: number }[] } })
      .__KV_FAKE__.pending().map((p) => p.id));
    expect(held.length).toBe(2);
    await page.evaluate(([id, svg]) => (window as unknown as { __KV_FAKE__: { settle(...a: unknown[]): boolean } })
      .__KV_FAKE__.settle(id, true, { svg, hash: 'hs' }), [held[1], TWO] as const);
    await dialog.waitFor({ state: 'detached' });
    expect(await kv<number>(page, 'kv.state.selectedIds.length')).toBe(2);
    await page.close();
  });

  it('shows a failed first load, refreshes with force and returns a vanished category to all', async () => {
    const page = await openWithProject(suite, board, { fake: { byArg: { library_item_svg: pictures, library_catalog: {
      key: 'force', failures: { false: 'The library is not available right now (status 503).' }, answers: { true: catalog() },
    } } } });
    const dialog = await openLibrary(page);
    await dialog.getByText('Couldn’t load the library. The library is not available right now (status 503).').waitFor();
    const refresh = dialog.getByRole('button', { name: 'Refresh' });
    expect(await refresh.getAttribute('title')).toContain('Korvantile web site');
    await refresh.click();
    await dialog.locator('.pm-library-tile').first().waitFor();
    expect(await dialog.getByRole('alert').count()).toBe(0);
    await dialog.getByRole('button', { name: 'Leaves 2' }).click();
    expect(await tileTitles(dialog)).toEqual(['Oak <b>leaf</b>', 'Broken']);

    const without = catalog();
    without.categories = without.categories.filter((c) => c.id !== 'leaf');
    await page.evaluate((c) => (window as unknown as { __KV_FAKE__: { setByArg(...a: unknown[]): void } })
      .__KV_FAKE__.setByArg('library_catalog', 'force', 'true', true, c), without);
    await refresh.click();
    await expect.poll(() => dialog.getByRole('button', { name: 'All 4' }).getAttribute('aria-pressed')).toBe('true');
    expect(await fakeCalls(page, 'library_catalog')).toEqual([{ force: false }, { force: true }, { force: true }]);
    await page.close();
  });

  it('shows and inserts remote artwork without fetching any address it names', async () => {
    const dot = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';
    const hostile = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="20">
      <style>@import url(https://tracker.test/sheet.css); rect { fill: url('https://tracker.test/paint.svg#p') }</style>
      <image href="https://tracker.test/picture.png" x="0" y="0" width="10" height="10"/>
      <image xlink:href="http://tracker.test/old.png" x="10" y="0" width="10" height="10"/>
      <image href="${dot}" x="20" y="0" width="10" height="10"/>
      <use href="https://tracker.test/shapes.svg#star"/>
      <rect x="30" y="0" width="10" height="10" style="fill: url(https://tracker.test/fill.svg#f); stroke: #000"/>
    </svg>`;
    const remote = catalog();
    remote.items = [item('far', 'Far away', 'shapes')];
    const page = await openWithProject(suite, board, { recordDraws: true, fake: { answers: { library_catalog: remote },
      byArg: { library_item_svg: { key: 'id', answers: { far: { svg: hostile, hash: 'hf' } } } } } });
    const fetched: string[] = [];
    await page.route('**/tracker.test/**', (route) => {
      fetched.push(route.request().url());
      return route.fulfill({ status: 200, contentType: 'image/png', body: Buffer.from(dot.split(',')[1], 'base64') });
    });
    const dialog = await openLibrary(page);
    const tile = dialog.locator('.pm-library-tile[data-id=far]');
    await tile.locator('img').waitFor();
    await tile.locator('img').evaluate((e) => (e as HTMLImageElement).decode());
    await tile.click();
    await dialog.waitFor({ state: 'detached' });
    const doc = await kv<string>(page, 'kv.editor.toJson()');
    // The canvas asks for every picture of the artwork in one pass; the one it
    // carries is drawn once it has loaded, after any other was asked for.
    await page.waitForFunction(() => Object.values((window as unknown as { __kvDraws: Record<string, { op: string }[][]> })
      .__kvDraws).some((frames) => frames.some((calls) => calls.some((c) => c.op === 'drawImage'))));
    await page.screenshot({ path: '/tmp/library-remote-artwork.png' });
    expect(fetched).toEqual([]);
    expect(doc).not.toContain('tracker.test');
    expect(doc).toContain(dot);
    await page.close();
  });

  it('asks only for the pictures of tiles on screen in a list of 2,000', async () => {
    const many = catalog();
    many.items = Array.from({ length: 2000 }, (_, i) => item(`n${i}`, `Element ${i}`, 'shapes'));
    const page = await openWithProject(suite, board, { fake: { answers: { library_catalog: many } } });
    const dialog = await openLibrary(page);
    await dialog.locator('.pm-library-tile').first().waitFor();
    const tiles = await dialog.locator('.pm-library-tile').count();
    expect(tiles).toBeLessThan(100);
    // Each tile on screen asks for its picture as it mounts.
    await expect.poll(async () => (await fakeCalls(page, 'library_item_svg')).length).toBe(tiles);
    expect(await dialog.locator('.pm-library-tile').count()).toBe(tiles);
    await dialog.getByRole('searchbox').fill('Element 1999');
    await expect.poll(() => tileTitles(dialog)).toEqual(['Element 1999']);
    expect(await dialog.locator('footer').textContent()).toBe('1 of 2000 elements. Click one to add it to the artboard.');
    await page.close();
  });
});
