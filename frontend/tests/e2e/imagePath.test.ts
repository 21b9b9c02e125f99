// The Image Path dialog as a user meets it: the selection drawn at the size
// the line art wants, the stamp source, the insert over the sources, and once
// through the real renderer.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, fakeCalls, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';
import { rgbaPng } from './fixtures/png';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };

type Fake = { pending(): { id: number; cmd: string; args?: Record<string, unknown> }[]; settle(id: number, ok: boolean, v: unknown): boolean };

async function settleNewest(page: Page, cmd: string, value: unknown) {
  return page.evaluate(([c, v]) => {
    const fake = (window as unknown as { __KV_FAKE__: Fake }).__KV_FAKE__;
    const call = fake.pending().filter((p) => p.cmd === c).at(-1);
    if (!call) throw new Error(`no held ${c as string}`);
    fake.settle(call.id, true, v);
    return call.args;
  }, [cmd, value] as const);
}

const heldCount = (page: Page, cmd: string) => page.evaluate((c) =>
  (window as unknown as { __KV_FAKE__: Fake }).__KV_FAKE__.pending().filter((p) => p.cmd === c).length, cmd);

const pngWidth = (base64: string) => Buffer.from(base64, 'base64').readUInt32BE(16);

/** Selects the rectangle at (x, y) on the artboard and opens Image Path from the toolbar. */
async function openOnRect(rect: { x: number; y: number; w: number; h: number }, fake: Record<string, unknown>) {
  const page = await openWithProject(suite, project(4000, 4000, [[{ id: 1, name: 'Badge', ...rect }]]), { viewport: VIEWPORT, fake });
  await kv(page, 'kv.store.setSelection([1])');
  await page.getByRole('button', { name: 'Image Path' }).click();
  return { page, dialog: page.getByRole('dialog', { name: 'Image Path' }) };
}

describe('image path dialog', () => {
  it.each([
    ['a 10 px selection at 16 times with an 8 px margin', 10, 10, 26 * 16, 16],
    ['a 2000 px selection at its own size with a 120 px margin', 2000, 300, 2240, 1],
  ])('renders %s', async (_name, w, h, width, oversample) => {
    const { page, dialog } = await openOnRect({ x: 400, y: 100, w, h }, { hold: ['halftone_from_png'] });
    await expect.poll(() => heldCount(page, 'halftone_from_png'), { timeout: 15_000 }).toBe(1);
    const [call] = await fakeCalls(page, 'halftone_from_png');
    expect(pngWidth(call.png as string)).toBe(width);
    expect((call.opts as Record<string, unknown>).oversample).toBeCloseTo(oversample, 9);
    expect(call.source).toEqual({});
    expect(await dialog.getByTestId('path-source').textContent()).toBe('Selected: Badge');
    await page.close();
  });

  it('reads a placed photo as drawn and generates without a click', async () => {
    const page = await openWithProject(suite, project(1152, 1152, []), { viewport: VIEWPORT, fake: { hold: ['halftone_from_png'] } });
    const png = `data:image/png;base64,${rgbaPng(8, 6, (x) => [x * 30, 120, 200, 255]).toString('base64')}`;
    await kv(page, `kv.store.setSelection([kv.editor.addImage(50, 50, 80, 60, '${png}', { kind: 'image', source: 'photo.png' })])`);
    await page.getByRole('button', { name: 'Image Path' }).click();
    const dialog = page.getByRole('dialog', { name: 'Image Path' });
    await expect.poll(() => heldCount(page, 'halftone_from_png'), { timeout: 15_000 }).toBe(1);
    expect(await dialog.getByLabel('Read').inputValue()).toBe('drawn');
    expect(await dialog.getByLabel('Remove the selected objects').isChecked()).toBe(false);
    await page.close();
  });

  it('sends the text stamp as text and family, and inserts over the sources, removing them, leaving the view', async () => {
    const { page, dialog } = await openOnRect({ x: 400, y: 100, w: 10, h: 10 }, {
      hold: ['halftone_from_png'], answers: { list_font_families: ['DejaVu Sans', 'DejaVu Serif'] },
    });
    await expect.poll(() => heldCount(page, 'halftone_from_png'), { timeout: 15_000 }).toBe(1);
    await dialog.getByLabel('Stamp').selectOption('text');
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="26" height="26">'
      + '<path d="M8 8H18V18H8Z" fill="none" stroke="#000"/><path d="M10 10H16" fill="none" stroke="#000"/></svg>';
    await settleNewest(page, 'halftone_from_png', { svg, strokes: 2, nodes: 6 });
    await expect.poll(() => heldCount(page, 'halftone_from_png')).toBe(1);
    const args = await settleNewest(page, 'halftone_from_png', { svg, strokes: 2, nodes: 6 });
    expect(args!.source).toEqual({ text: 'KORVA', family: 'DejaVu Sans' });
    await expect.poll(() => dialog.getByTestId('trace-status').textContent()).toMatch(/^2 strokes, 6 nodes, \d+\.\ds$/);
    expect(await dialog.getByRole('img', { name: 'The generated pattern' }).getAttribute('src')).toMatch(/^blob:/);

    const view = await kv(page, 'kv.view');
    await dialog.getByLabel('Remove the selected objects').check();
    await dialog.getByRole('button', { name: 'Insert' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    const added = await kv<number[]>(page, 'kv.state.selectedIds');
    expect(added).toHaveLength(2);
    const bounds = await kv<number[]>(page, `Array.from(kv.editor.selectionBounds([${added.join(',')}]))`);
    bounds.forEach((v, i) => expect(v).toBeCloseTo([400, 100, 410, 110][i], 3));
    expect(await kv(page, 'kv.view')).toEqual(view);
    expect(await kv(page, `kv.editor.objectOrigin(${added[0]})`)).toMatchObject({ kind: 'traced', source: 'selection: Badge' });
    expect(await kv<number[]>(page, 'kv.editor.objectSummaries().map((o) => o.id)')).toEqual(added);
    await page.close();
  });

  it('inserts what fits of a pattern too large to read whole and says it was read only in part', async () => {
    const { page, dialog } = await openOnRect({ x: 400, y: 100, w: 10, h: 10 }, { hold: ['halftone_from_png'] });
    await expect.poll(() => heldCount(page, 'halftone_from_png'), { timeout: 15_000 }).toBe(1);
    // One path of 20,000 segments placed by ten uses of ten uses: more than one import takes in.
    const big = '<svg xmlns="http://www.w3.org/2000/svg" width="26" height="26"><defs>'
      + `<path id="p" fill="none" stroke="#000" d="M0 0${' l1 1'.repeat(20000)}"/><g id="g">${'<use href="#p"/>'.repeat(10)}</g>`
      + `<g id="h">${'<use href="#g"/>'.repeat(10)}</g></defs><use href="#h"/></svg>`;
    await settleNewest(page, 'halftone_from_png', { svg: big, strokes: 100, nodes: 2_000_100 });
    await expect.poll(() => dialog.getByTestId('trace-status').textContent()).toMatch(/^100 strokes/);
    await dialog.getByRole('button', { name: 'Insert' }).click();
    const note = page.getByRole('dialog', { name: 'Inserted the pattern' });
    await note.waitFor();
    expect(await dialog.count()).toBe(0);
    expect(await note.locator('.pm-dialog-text').textContent()).toBe('The file was imported only in part: it holds more '
      + 'than the importer reads in one go, so some artwork is missing (simplify or split the file and import it again).');
    const added = await kv<number[]>(page, 'kv.state.selectedIds');
    expect(added.length).toBeGreaterThan(1);
    expect(added.length).toBeLessThan(100);
    await note.getByRole('button', { name: 'Close' }).click();
    await note.waitFor({ state: 'detached' });
    await page.close();
  });
});

describe('image path through the real renderer', () => {
  it('hatches a rectangle and inserts the lines over it', async () => {
    const { page, dialog } = await openOnRect({ x: 300, y: 200, w: 120, h: 80 }, { native: ['halftone_from_png'] });
    await dialog.getByLabel('Pattern').selectOption('hatch');
    await expect.poll(() => dialog.getByTestId('trace-status').textContent(), { timeout: 20_000 })
      .toMatch(/^[\d,]+ strokes?, [\d,]+ nodes, \d+\.\ds$/);
    const shots = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, 'image-path-hatch.png') });
    const sent = (await fakeCalls(page, 'halftone_from_png')).at(-1)!;
    expect(sent.source).toEqual({});
    expect(sent.opts).toMatchObject({ pattern: 'hatch' });
    await dialog.getByRole('button', { name: 'Insert' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    const added = await kv<number[]>(page, 'kv.state.selectedIds');
    expect(added.length).toBeGreaterThan(0);
    const [x0, y0, x1, y1] = await kv<number[]>(page, `Array.from(kv.editor.selectionBounds([${added.join(',')}]))`);
    expect(x0).toBeGreaterThanOrEqual(299);
    expect(y0).toBeGreaterThanOrEqual(199);
    expect(x1).toBeLessThanOrEqual(421);
    expect(y1).toBeLessThanOrEqual(281);
    expect(x1 - x0).toBeGreaterThan(60);
    await page.close();
  });
});
