// The Vectorize image dialog as a user meets it: held native answers settled
// in any order, the page's clock for the automatic re-trace, and once through
// the real tracer.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, describe, expect, it } from 'vitest';
import { distDir, fakeCalls, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';
import { rgbaPng } from './fixtures/png';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };
const empty = project(1152, 1152, []);

// The clock belongs to the context the file's pages share: let it run again for the next test.
afterEach(async () => {
  await suite.context.clock.resume().catch(() => undefined);
});

type Fake = { pending(): { id: number; cmd: string; args?: Record<string, unknown> }[]; settle(id: number, ok: boolean, v: unknown): boolean };

/** Settles the oldest held call of `cmd`; answers its arguments. */
async function settle(page: Page, cmd: string, ok: boolean, value: unknown, which: 'oldest' | 'newest' = 'oldest') {
  return page.evaluate(([c, o, v, w]) => {
    const fake = (window as unknown as { __KV_FAKE__: Fake }).__KV_FAKE__;
    const held = fake.pending().filter((p) => p.cmd === c);
    const call = w === 'oldest' ? held[0] : held[held.length - 1];
    if (!call) throw new Error(`no held ${c as string}`);
    fake.settle(call.id, o as boolean, v);
    return call.args;
  }, [cmd, ok, value, which] as const);
}

const heldCount = (page: Page, cmd: string) => page.evaluate((c) =>
  (window as unknown as { __KV_FAKE__: Fake }).__KV_FAKE__.pending().filter((p) => p.cmd === c).length, cmd);

const twoTone = rgbaPng(40, 30, (x) => (x < 20 ? [220, 30, 30, 255] : [30, 60, 220, 255]));
const cutout = rgbaPng(40, 30, (x, y) => (x > 8 && x < 32 && y > 6 && y < 24 ? [20, 20, 20, 255] : [0, 0, 0, 0]));
const trace = (paths: number, nodes: number, palette: string[] = []) => ({
  svg: '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">'
    + '<path fill="#dc1e1e" d="M0 0H20V30H0Z"/><path fill="#1e3cdc" d="M20 0H40V30H20Z"/></svg>',
  paths, nodes, palette,
});

async function openVectorize(fake: Record<string, unknown>, setup: Record<string, unknown> = {}) {
  const page = await openWithProject(suite, empty, { viewport: VIEWPORT, fake, ...setup });
  await page.getByRole('button', { name: 'Vectorize' }).click();
  return { page, dialog: page.getByRole('dialog', { name: 'Vectorize image' }) };
}

/** The page's clock, standing still between the test's own steps. */
async function stillClock(page: Page) {
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 1000);
}

const status = (dialog: ReturnType<Page['getByRole']>) => dialog.getByTestId('trace-status').textContent();

describe('vectorize dialog', () => {
  it('waits for the transparency answer in Outline mode, sends alpha, shows a failure once and sends whole numbers', async () => {
    const { page, dialog } = await openVectorize({
      answers: { 'plugin:dialog|open': '/img/logo.png', read_binary_file: [...cutout] },
      hold: ['image_has_transparent_background', 'vectorize_image'],
    });
    await stillClock(page);
    await dialog.getByLabel('Trace as').selectOption('outline');
    await dialog.getByRole('button', { name: 'Choose image…' }).click();
    await expect.poll(() => heldCount(page, 'image_has_transparent_background')).toBe(1);
    await page.clock.runFor(2000);
    expect(await fakeCalls(page, 'vectorize_image')).toEqual([]);
    expect(await fakeCalls(page, 'plugin:dialog|open')).toEqual([{ options: {
      multiple: false, filters: [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'bmp'] }] } }]);

    await settle(page, 'image_has_transparent_background', true, true);
    await page.clock.runFor(299);
    expect(await heldCount(page, 'vectorize_image')).toBe(0);
    await page.clock.runFor(1);
    await expect.poll(() => heldCount(page, 'vectorize_image')).toBe(1);
    const first = await settle(page, 'vectorize_image', false,
      'tracing produced no shapes (try a different mode or lower the filter speckle)');
    expect(first).toMatchObject({ path: '/img/logo.png', opts: { colorMode: 'alpha', filterSpeckle: 4, maxSize: 1000 } });
    await expect.poll(() => dialog.getByRole('alert').textContent())
      .toBe('tracing produced no shapes (try a different mode or lower the filter speckle)');
    await expect.poll(() => dialog.locator('.pm-trace-empty').textContent()).toBe('Nothing to show');
    await page.clock.runFor(3000);
    expect(await fakeCalls(page, 'vectorize_image')).toHaveLength(1);

    await dialog.getByText('Advanced').click();
    await dialog.getByLabel('Filter speckle').fill('4.5');
    await page.clock.runFor(300);
    await expect.poll(() => heldCount(page, 'vectorize_image')).toBe(1);
    const second = await settle(page, 'vectorize_image', true, trace(1, 4));
    expect((second!.opts as Record<string, unknown>).filterSpeckle).toBe(5);
    await expect.poll(() => status(dialog)).toMatch(/^1 path, 4 nodes, \d+\.\ds$/);
    expect(await dialog.getByRole('img', { name: 'The traced result' }).getAttribute('src')).toMatch(/^blob:/);
    await page.close();
  });

  it('drops an abandoned trace, tells the working size in its hints and holds Full to 2.0×', async () => {
    const wide = rgbaPng(3000, 8, () => [0, 0, 0, 255]);
    const { page, dialog } = await openVectorize({
      answers: { 'plugin:dialog|open': '/img/wide.png', read_binary_file: [...wide], image_has_transparent_background: false },
      hold: ['vectorize_image'],
    });
    await stillClock(page);
    await dialog.getByRole('button', { name: 'Choose image…' }).click();
    await page.clock.runFor(300);
    await expect.poll(() => heldCount(page, 'vectorize_image')).toBe(1);
    await page.clock.runFor(3000);
    await expect.poll(() => dialog.locator('.pm-trace-empty').textContent()).toBe('Tracing… 3s');
    await expect(dialog.getByText(/^Stop waiting gives you the dialog back/).isVisible()).resolves.toBe(true);
    await dialog.getByRole('button', { name: 'Stop waiting' }).click();
    await page.clock.runFor(2000);
    expect(await fakeCalls(page, 'vectorize_image')).toHaveLength(1);

    await dialog.getByLabel('Resample').selectOption('4');
    await page.clock.runFor(300);
    await expect.poll(() => heldCount(page, 'vectorize_image')).toBe(2);
    await settle(page, 'vectorize_image', true, trace(2, 12, ['#dc1e1e', '#1e3cdc']), 'newest');
    await expect.poll(() => status(dialog)).toMatch(/^2 paths, 12 nodes/);
    await settle(page, 'vectorize_image', true, trace(9, 99_000), 'oldest');
    await page.clock.runFor(500);
    expect(await status(dialog)).toMatch(/^2 paths, 12 nodes/);
    expect(await dialog.locator('.pm-trace-swatch').evaluateAll((els) => els.map((e) => e.getAttribute('title'))))
      .toEqual(['#dc1e1e', '#1e3cdc']);
    expect(await dialog.getByText('2 colors').count()).toBe(1);
    expect(await dialog.getByText(/^That is a lot of geometry/).count()).toBe(0);

    await dialog.getByLabel('Resample').hover({ force: true });
    const detailHint = dialog.locator('.pm-trace-hint').nth(1);
    await expect.poll(() => detailHint.textContent()).toMatch(/^The image is enlarged 4× to 4000px on its longest side/);
    await dialog.getByLabel('Trace quality').focus();
    await page.keyboard.press('End');
    expect(await dialog.locator('.pm-trace-preset').textContent()).toBe('Full');
    await dialog.getByLabel('Resample').hover({ force: true });
    await expect.poll(() => detailHint.textContent()).toMatch(/to 6000px .* 4× would pass 6000px, so it is held to 2\.0×\.$/);
    await expect.poll(() => status(dialog)).toMatch(/, settings changed$/);
    await page.close();
  });

  it('inserts the image locked under unfilled black outlines, in one group, and asks for Cut Layering', async () => {
    const { page, dialog } = await openVectorize({
      answers: { 'plugin:dialog|open': '/img/two.png', read_binary_file: [...twoTone], image_has_transparent_background: false,
        vectorize_image: trace(2, 8, ['#dc1e1e', '#1e3cdc']), file_digest: 'ab12' },
    });
    await dialog.getByRole('button', { name: 'Choose image…' }).click();
    await expect.poll(() => status(dialog)).toMatch(/^2 paths, 8 nodes/);
    await dialog.getByLabel('Embed original image').check();
    await expect.poll(() => dialog.getByRole('img', { name: 'The traced result, as outlines over the image' }).count()).toBe(1);
    await dialog.getByLabel('Open Cut Layering after insert').check();
    await dialog.getByRole('button', { name: 'Insert' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    const placed = await kv<{ id: number; locked: boolean; image: boolean; fill?: string; stroke?: { color: string; width: number };
      group: number | undefined; origin: Record<string, unknown> | undefined }[]>(page, `kv.editor.objectSummaries().map((o) => {
        const item = kv.editor.objectRenderItem(o.id);
        return { id: o.id, locked: kv.editor.isLocked(o.id), image: kv.editor.isImage(o.id), fill: item.fill,
          stroke: item.stroke && { color: item.stroke.color, width: item.stroke.width },
          group: kv.editor.groupLayerOf(o.id), origin: kv.editor.objectOrigin(o.id) };
      })`);
    expect(placed).toHaveLength(3);
    const [image, ...paths] = placed;
    expect(image).toMatchObject({ image: true, locked: true, origin: { kind: 'image', source: 'two.png', hash: 'ab12' } });
    for (const p of paths) {
      expect(p).toMatchObject({ image: false, locked: false, origin: { kind: 'traced', source: 'two.png', hash: 'ab12' } });
      expect(p.fill).toBeUndefined();
      expect(p.stroke?.width).toBe(1);
      expect(p.stroke?.color).toBe('rgba(0, 0, 0, 1)');
    }
    expect(new Set(placed.map((p) => p.group)).size).toBe(1);
    expect(placed[0].group).toBeDefined();
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual(paths.map((p) => p.id));
    expect(await kv<boolean>(page, 'kv.state.colorLayersOpen')).toBe(true);
    await page.close();
  });

  it('inserts what fits of a trace too large to read whole and says it was read only in part', async () => {
    // One path of 20,000 segments placed by ten uses of ten uses: more than one import takes in.
    const big = '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><defs>'
      + `<path id="p" fill="#dc1e1e" d="M0 0${' l1 1'.repeat(20000)}"/><g id="g">${'<use href="#p"/>'.repeat(10)}</g>`
      + `<g id="h">${'<use href="#g"/>'.repeat(10)}</g></defs><use href="#h"/></svg>`;
    const { page, dialog } = await openVectorize({
      answers: { 'plugin:dialog|open': '/img/two.png', read_binary_file: [...twoTone], image_has_transparent_background: false,
        vectorize_image: { svg: big, paths: 100, nodes: 2_000_100, palette: [] }, file_digest: 'ab12' },
    });
    await dialog.getByRole('button', { name: 'Choose image…' }).click();
    await expect.poll(() => status(dialog)).toMatch(/^100 paths/);
    await dialog.getByRole('button', { name: 'Insert' }).click();
    const note = page.getByRole('dialog', { name: 'Inserted the trace' });
    await note.waitFor();
    expect(await dialog.count()).toBe(0);
    expect(await note.locator('.pm-dialog-text').textContent()).toBe('The file was imported only in part: it holds more '
      + 'than the importer reads in one go, so some artwork is missing (simplify or split the file and import it again).');
    const objects = await kv<number>(page, 'kv.editor.objectSummaries().length');
    expect(objects).toBeGreaterThan(0);
    expect(objects).toBeLessThan(100);
    await note.getByRole('button', { name: 'Close' }).click();
    await note.waitFor({ state: 'detached' });
    await page.close();
  });

  it('keeps the file, options and result after Cancel without tracing again', async () => {
    const { page, dialog } = await openVectorize({
      answers: { 'plugin:dialog|open': '/img/two.png', read_binary_file: [...twoTone], image_has_transparent_background: false,
        vectorize_image: trace(2, 8) },
    });
    await dialog.getByRole('button', { name: 'Choose image…' }).click();
    await expect.poll(() => status(dialog)).toMatch(/^2 paths, 8 nodes/);
    await dialog.getByLabel('Trace as').selectOption('binary');
    await expect.poll(() => fakeCalls(page, 'vectorize_image').then((c) => c.length)).toBe(2);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await page.getByRole('button', { name: 'Vectorize' }).click();
    expect(await dialog.locator('.pm-trace-file').textContent()).toBe('two.png');
    expect(await dialog.getByLabel('Trace as').inputValue()).toBe('binary');
    await expect.poll(() => status(dialog)).toMatch(/^2 paths, 8 nodes, \d+\.\ds$/);
    // Longer than the dialog's wait before it traces by itself: no second trace starts.
    await page.waitForTimeout(600);
    expect(await fakeCalls(page, 'vectorize_image')).toHaveLength(2);
    await page.close();
  });

  it('inserts one image clipped to the traced outline when embedding in Outline mode', async () => {
    const { page, dialog } = await openVectorize({
      answers: { 'plugin:dialog|open': '/img/sticker.png', read_binary_file: [...cutout], image_has_transparent_background: true,
        vectorize_image: trace(1, 4), svg_clip: { d: 'M9 7H31V23H9Z', width: 40, height: 30 }, file_digest: null },
    });
    await dialog.getByLabel('Trace as').selectOption('outline');
    await dialog.getByRole('button', { name: 'Choose image…' }).click();
    await expect.poll(() => status(dialog)).toMatch(/^1 path, 4 nodes/);
    await dialog.getByLabel('Embed original image').check();
    expect(await dialog.getByRole('img', { name: 'The original image, clipped to the traced outline' }).evaluate(
      (img) => getComputedStyle(img).maskImage)).toMatch(/^url\("blob:/);
    await dialog.getByRole('button', { name: 'Insert' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect((await fakeCalls(page, 'svg_clip')).map((c) => c.svg)).toEqual([trace(1, 4).svg]);
    const ids = await kv<number[]>(page, 'kv.editor.objectSummaries().map((o) => o.id)');
    expect(ids).toHaveLength(1);
    expect(await kv(page, `[kv.editor.isCroppedImage(${ids[0]}), kv.editor.objectOrigin(${ids[0]})]`))
      .toEqual([true, { kind: 'image', source: 'sticker.png' }]);
    await page.close();
  });
});

describe('vectorize through the real tracer', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-vectorize-'));
  const file = path.join(dir, 'two-colour.png');
  fs.writeFileSync(file, rgbaPng(120, 80, (x, y) => (x > 15 && x < 60 && y > 15 && y < 65 ? [200, 20, 20, 255]
    : x > 70 && x < 110 && y > 20 && y < 60 ? [20, 40, 200, 255] : [255, 255, 255, 255])));
  afterAll(() => fs.rmSync(dir, { recursive: true, force: true }));

  it('traces a two-colour PNG and inserts its paths', async () => {
    const { page, dialog } = await openVectorize({
      answers: { 'plugin:dialog|open': file },
      native: ['vectorize_image', 'image_has_transparent_background', 'read_binary_file', 'file_digest'],
    });
    await dialog.getByRole('button', { name: 'Choose image…' }).click();
    await expect.poll(() => status(dialog), { timeout: 20_000 }).toMatch(/^\d+ paths?, \d+ nodes, \d+\.\ds$/);
    const traced = await dialog.getByRole('img', { name: 'The traced result' }).evaluate((img: HTMLImageElement) =>
      img.decode().then(() => img.naturalWidth));
    expect(traced).toBe(120);
    const shots = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, 'vectorize-traced.png') });
    const swatches = await dialog.locator('.pm-trace-swatch').count();
    expect(swatches).toBeGreaterThanOrEqual(2);
    await dialog.getByRole('button', { name: 'Insert' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    const origins = await kv<Record<string, unknown>[]>(page,
      'kv.editor.objectSummaries().map((o) => kv.editor.objectOrigin(o.id))');
    expect(origins.length).toBeGreaterThanOrEqual(2);
    for (const o of origins) expect(o).toMatchObject({ kind: 'traced', source: 'two-colour.png' });
    expect(String(origins[0].hash)).toMatch(/^[0-9a-f]{64}$/);
    await page.close();
  });
});
