// File → Export → PNG…, JPEG…, WebP… on the real engine: frames, scale,
// backgrounds, the failure sentences, and the native WebP stand-in; the
// files are decoded by Debian's own tools.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { decodeImage, type Decoded, pixel } from './decode';
import { fakeAnswer, fakeCalls, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const effects = fs.readFileSync(path.join(import.meta.dirname, '../../../zarvik-editor/tests/fixtures/render_effects.kv'),
  'utf8');

// One 100 × 50 rectangle with a 4 px stroke on a 600 × 400 artboard.
const stroked = project(600, 400, [[{ id: 1, x: 100, y: 100, w: 100, h: 50, stroke: true }]]);

async function exportVia(page: Page, entry: string, options: { selectionOnly?: boolean; file?: string } = {}) {
  const before = (await fakeCalls(page, 'write_binary_file')).length;
  await fakeAnswer(page, 'plugin:dialog|save', options.file ?? '/w/out');
  await page.getByRole('button', { name: 'File', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Export', exact: true }).hover();
  if (options.selectionOnly) await page.getByRole('menuitemradio', { name: 'Selection only' }).click();
  await page.getByRole('menuitem', { name: entry, exact: true }).click();
  return before;
}

/** The bytes of the next write after `before` writes. */
async function written(page: Page, before: number): Promise<{ path: string; bytes: Uint8Array }> {
  await page.waitForFunction((n) => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } })
    .__KV_FAKE__.calls('write_binary_file').length > n, before);
  const call = (await fakeCalls(page, 'write_binary_file'))[before];
  return { path: call.path as string, bytes: Uint8Array.from(call.bytes as number[]) };
}

async function exported(page: Page, entry: string, options: { selectionOnly?: boolean; file?: string } = {}) {
  return written(page, await exportVia(page, entry, options));
}

const ihdr = (png: Uint8Array) => {
  const v = new DataView(png.buffer, png.byteOffset);
  return [v.getUint32(16), v.getUint32(20)];
};

function close(actual: number[], expected: number[], tolerance: number) {
  expect(actual.length).toBe(expected.length);
  actual.forEach((v, i) => expect(Math.abs(v - expected[i]), `channel ${i}: ${actual} vs ${expected}`).toBeLessThanOrEqual(tolerance));
}

describe('raster export', () => {
  it('frames a stroked selection by its bounds grown by the full stroke width, at scale 2, clear around it', async () => {
    const page = await openWithProject(suite, stroked);
    await kv(page, 'kv.store.setSelection([1])');
    const { path: file, bytes } = await exported(page, 'PNG…', { selectionOnly: true });
    expect(file).toBe('/w/out.png');
    expect(ihdr(bytes)).toEqual([216, 116]);
    const img = decodeImage(bytes, 'png');
    // The corner lies outside the mitred stroke: nothing painted there, not even the document's white.
    expect(pixel(img, 0, 0)[3]).toBe(0);
    close(pixel(img, 108, 58), [220, 38, 38, 255], 1);
    const save = (await fakeCalls(page, 'plugin:dialog|save'))[0].options as { filters: unknown };
    expect(save.filters).toEqual([{ name: 'PNG', extensions: ['png'] }]);
    await page.close();
  });

  it('shows "Nothing to render." for an empty artboard and writes nothing', async () => {
    const page = await openWithProject(suite, project(600, 400, []));
    await exportVia(page, 'PNG…');
    const dialog = page.getByRole('dialog', { name: 'Could not export PNG' });
    await dialog.waitFor();
    expect(await dialog.locator('.pm-error-line').textContent()).toBe('Nothing to render.');
    expect(await fakeCalls(page, 'write_binary_file')).toEqual([]);
    await page.close();
  });

  it('gives a whole artboard the document\'s background in PNG and WebP, and white in JPEG without one', async () => {
    const page = await openWithProject(suite, stroked);
    const rows = [
      // background, entry, decoded as, pixel of an empty spot
      [null, 'PNG…', 'png', [0, 0, 0, 0]],
      [null, 'JPEG…', 'jpeg', [255, 255, 255, 255]],
      ['#ff0000', 'PNG…', 'png', [255, 0, 0, 255]],
      ['#ff0000', 'JPEG…', 'jpeg', [254, 0, 0, 255]],
      ['#ff0000', 'WebP…', 'webp', [255, 0, 0, 255]],
    ] as const;
    for (const [background, entry, kind, empty] of rows) {
      await kv(page, `kv.editor.setBackground(${JSON.stringify(background)})`);
      const { bytes } = await exported(page, entry);
      const img = decodeImage(bytes, kind);
      expect([img.width, img.height], `${background} ${entry}`).toEqual([1200, 800]);
      close(pixel(img, 20, 20), [...empty], kind === 'png' ? 0 : 3);
      close(pixel(img, 300, 250), [220, 38, 38, 255], kind === 'png' ? 1 : 12);
    }
    await page.close();
  });

  it('takes a drop shadow reaching past the object into the selection frame', async () => {
    const page = await openWithProject(suite, effects);
    await kv(page, 'kv.store.setSelection([4])');
    const bounds = await kv<number[]>(page, 'Array.from(kv.editor.objectBounds(4))');
    const { bytes } = await exported(page, 'PNG…', { selectionOnly: true });
    const img = decodeImage(bytes, 'png');
    const objectSide = [(bounds[2] - bounds[0]) * 2, (bounds[3] - bounds[1]) * 2];
    expect(img.width).toBeGreaterThan(objectSide[0] + 6);
    expect(img.height).toBeGreaterThan(objectSide[1] + 8);
    // Right of the object and below it: shadow, not clear.
    const spot = pixel(img, img.width - 4, img.height - 4);
    expect(spot[3]).toBeGreaterThan(150);
    close(spot.slice(0, 3), [51, 51, 51], 2);
    await page.close();
  });

  it('paints the effects fixture with its colours: hatch line, shadow and image', async () => {
    const page = await openWithProject(suite, effects);
    const { bytes } = await exported(page, 'PNG…');
    fs.writeFileSync(path.join(process.env.KV_SHOT_DIR ?? os.tmpdir(), 'render-effects-export.png'), bytes);
    const img = decodeImage(bytes, 'png');
    expect([img.width, img.height]).toEqual([800, 600]);
    // Hatched: a 40 × 30 rect at 2× from (10, 10): the darkest pixel inside is on a line.
    const inside = region(img, 30, 30, 170, 130);
    close(inside.reduce((a, b) => (sum(b) < sum(a) ? b : a)), [0, 80, 160, 255], 4);
    // The light fill shows between the lines.
    close(inside.reduce((a, b) => (sum(b) > sum(a) ? b : a)), [230, 240, 255, 255], 2);
    // Drop: shadow 51/51/51 at 0.8 over white, right below the rect's lower right corner (170, 40).
    close(pixel(img, 2 * 172, 2 * 44), [92, 92, 92, 255], 3);
    // Image: one red pixel at alpha 127, the object at 0.8 in a layer at 0.5, over white.
    const a = (127 / 255) * 0.8 * 0.5;
    close(pixel(img, 2 * 236, 2 * 132), [255, Math.round(255 * (1 - a)), Math.round(255 * (1 - a)), 255], 3);
    await page.close();
  });
});

describe('WebP', () => {
  it('is a RIFF/WEBP file from Chromium\'s own encoder', async () => {
    const page = await openWithProject(suite, stroked);
    const { path: file, bytes } = await exported(page, 'WebP…', { file: '/w/out.WEBP' });
    expect(file).toBe('/w/out.WEBP');
    expect(Buffer.from(bytes.slice(0, 4)).toString('latin1')).toBe('RIFF');
    expect(Buffer.from(bytes.slice(8, 12)).toString('latin1')).toBe('WEBP');
    expect(await fakeCalls(page, 'encode_webp')).toEqual([]);
    await page.close();
  });

  it('goes through encode_webp when the canvas answers PNG, and shows its failure', async () => {
    const page = await openWithProject(suite, stroked);
    // The webview's behaviour: WebP asked, PNG given.
    await page.evaluate(() => {
      const own = HTMLCanvasElement.prototype.toBlob;
      HTMLCanvasElement.prototype.toBlob = function (cb, type, q) {
        own.call(this, cb, type === 'image/webp' ? 'image/png' : type, q);
      };
    });
    const answer = [82, 73, 70, 70, 4, 0, 0, 0, 87, 69, 66, 80];
    await fakeAnswer(page, 'encode_webp', answer);
    const { bytes } = await exported(page, 'WebP…');
    expect(Array.from(bytes)).toEqual(answer);
    const [call] = await fakeCalls(page, 'encode_webp');
    // No quality of its own: the command's default.
    expect(Object.keys(call).filter((k) => call[k] !== undefined)).toEqual(['png']);
    const png = Uint8Array.from(call.png as number[]);
    expect(Array.from(png.slice(0, 8))).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
    expect(ihdr(png)).toEqual([1200, 800]);

    await page.evaluate(() => (window as unknown as { __KV_FAKE__: { setFailure(c: string, v: unknown): void } })
      .__KV_FAKE__.setFailure('encode_webp', 'Image encoding failed.'));
    await exportVia(page, 'WebP…');
    const dialog = page.getByRole('dialog', { name: 'Could not export WEBP' });
    await dialog.waitFor();
    expect(await dialog.locator('.pm-error-line').textContent()).toBe('Image encoding failed.');
    expect((await fakeCalls(page, 'write_binary_file')).length).toBe(1);
    await page.close();
  });
});

function region(img: Decoded, x0: number, y0: number, x1: number, y1: number): number[][] {
  const out: number[][] = [];
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) out.push(pixel(img, x, y));
  return out;
}

const sum = (p: number[]) => p[0] + p[1] + p[2];
