// File → Export → Favicon set… on the real engine with the fake bridge: the
// previews, what `write_favicon_set` is sent (the PNGs decoded by Debian's
// tools), padding and backgrounds, the failure lines, and one set written by
// the real command and read back by `file` and `icotool`.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { decodeImage, pixel } from './decode';
import { fakeAnswer, fakeCalls, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });

// A 200 × 50 red rectangle on a 600 × 400 artboard.
const board = project(600, 400, [[{ id: 1, x: 100, y: 100, w: 200, h: 50 }]]);
const NAMES = ['favicon.ico', 'favicon-16x16.png', 'favicon-32x32.png', 'apple-touch-icon.png', 'icon-192.png',
  'icon-512.png', 'favicon.svg', 'site.webmanifest', 'head.html'];
const RED = [220, 38, 38, 255];

async function openFavicon(page: Page, options: { selectionOnly?: boolean } = {}) {
  await page.getByRole('button', { name: 'File', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Export', exact: true }).hover();
  if (options.selectionOnly) await page.getByRole('menuitemradio', { name: 'Selection only' }).click();
  await page.getByRole('menuitem', { name: 'Favicon set…', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Favicon set' });
  await dialog.waitFor();
  return dialog;
}

type Sent = { dir: string; icons: { size: number; bytes: number[] }[]; svg: string; meta: { name: string; background: string } };

async function writeSet(page: Page, dialog: ReturnType<Page['getByRole']>): Promise<Sent> {
  await fakeAnswer(page, 'plugin:dialog|open', '/w/icons');
  await fakeAnswer(page, 'write_favicon_set', NAMES);
  const before = (await fakeCalls(page, 'write_favicon_set')).length;
  await dialog.getByRole('button', { name: 'Choose folder…' }).click();
  await dialog.getByRole('status').waitFor();
  const calls = await fakeCalls(page, 'write_favicon_set');
  expect(calls.length).toBe(before + 1);
  return calls[before] as unknown as Sent;
}

const decoded = (sent: Sent, size: number) =>
  decodeImage(Uint8Array.from(sent.icons.find((i) => i.size === size)!.bytes), 'png');

describe('favicon set', () => {
  it('previews three sizes on light and dark and writes every size, only the touch icon on the artboard colour', async () => {
    const page = await openWithProject(suite, board);
    await kv(page, 'kv.editor.setBackground("#336699")');
    const dialog = await openFavicon(page);
    await dialog.locator('.pm-favicon-preview').first().waitFor();
    expect(await dialog.locator('figcaption').allTextContents()).toEqual(['16px', '32px', '180px']);
    expect(await dialog.locator('.pm-favicon-light img').count()).toBe(3);
    expect(await dialog.locator('.pm-favicon-dark img').count()).toBe(3);
    for (const src of await dialog.locator('img').evaluateAll((imgs) => imgs.map((i) => (i as HTMLImageElement).src))) {
      expect(src.startsWith('blob:')).toBe(true);
    }

    const sent = await writeSet(page, dialog);
    expect(await dialog.getByRole('status').textContent()).toBe(
      `Wrote 9 files: ${NAMES.join(', ')}. Paste head.html into your page’s <head>.`);
    expect(await dialog.locator('[role=status] code').allTextContents()).toEqual(['head.html', '<head>']);
    expect((await fakeCalls(page, 'plugin:dialog|open'))[0].options)
      .toEqual({ directory: true, title: 'Choose a folder for the icons' });
    expect(sent.dir).toBe('/w/icons');
    expect(sent.meta).toEqual({ name: '', background: '#336699' });
    expect(sent.icons.map((i) => i.size)).toEqual([16, 32, 48, 180, 192, 512]);
    for (const { size } of sent.icons) {
      const img = decoded(sent, size);
      expect([img.width, img.height]).toEqual([size, size]);
      // The render itself carries no background: the artboard's colour reaches the touch icon alone.
      expect(pixel(img, 0, 0), `corner of ${size}`).toEqual(size === 180 ? [51, 102, 153, 255] : [0, 0, 0, 0]);
      expect(pixel(img, size / 2, size / 2), `middle of ${size}`).toEqual(size === 180 ? [51, 102, 153, 255] : [0, 0, 0, 0]);
    }
    // The whole artboard: the square region around 600 × 400 with 10 % padding.
    expect(sent.svg).toContain('<svg');
    expect(sent.svg).toMatch(/viewBox="-75 -175 750 750"/);
    await page.close();
  });

  it('clamps a typed padding, fills with a solid colour and frames a selection alone', async () => {
    const page = await openWithProject(suite, board);
    await kv(page, 'kv.store.setSelection([1])');
    const dialog = await openFavicon(page, { selectionOnly: true });
    const padding = dialog.getByLabel('Padding (%)');
    await padding.fill('55');
    await padding.blur();
    expect(await padding.inputValue()).toBe('40');
    await dialog.getByLabel('Site name').fill('Shop "A"');
    await dialog.getByLabel('Solid background').check();
    await dialog.getByLabel('Color').fill('#00ff00');
    const sent = await writeSet(page, dialog);
    expect(sent.meta).toEqual({ name: 'Shop "A"', background: '#00ff00' });
    // 40 %: the 4:1 object spans the middle fifth of the 512 icon, 102.4 × 25.6 px.
    const icon = decoded(sent, 512);
    const rows: [number, number, number[]][] = [
      [0, 0, [0, 255, 0, 255]], [256, 256, RED], [210, 256, RED], [302, 256, RED],
      [200, 256, [0, 255, 0, 255]], [312, 256, [0, 255, 0, 255]], [256, 236, [0, 255, 0, 255]],
    ];
    for (const [x, y, want] of rows) expect(pixel(icon, x, y), `${x}, ${y}`).toEqual(want);
    expect(pixel(decoded(sent, 16), 0, 0)).toEqual([0, 255, 0, 255]);
    await page.close();
  });

  it('shows render and write failures, and writes nothing without a folder', async () => {
    const page = await openWithProject(suite, project(600, 400, []));
    const dialog = await openFavicon(page);
    await expect.poll(() => dialog.getByRole('alert').textContent()).toBe('Nothing to render.');
    await dialog.getByRole('button', { name: 'Choose folder…' }).click();
    await expect.poll(async () => (await fakeCalls(page, 'plugin:dialog|open')).length).toBe(1);
    expect(await fakeCalls(page, 'write_favicon_set')).toEqual([]);
    await page.close();

    const second = await openWithProject(suite, board);
    const again = await openFavicon(second);
    await fakeAnswer(second, 'plugin:dialog|open', '/w/file.txt');
    await second.evaluate(() => (window as unknown as { __KV_FAKE__: { setFailure(c: string, v: unknown): void } })
      .__KV_FAKE__.setFailure('write_favicon_set', '/w/file.txt is not a folder'));
    await again.getByRole('button', { name: 'Choose folder…' }).click();
    await expect.poll(() => again.getByRole('alert').textContent()).toBe('/w/file.txt is not a folder');
    expect(await again.getByRole('status').count()).toBe(0);
    await second.close();
  });

  it('writes the set through the real command: nine files, PNGs of each size, an icon file of three', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-favicon-'));
    const page = await openWithProject(suite, board, { fake: { native: ['write_favicon_set'] } });
    const dialog = await openFavicon(page);
    await fakeAnswer(page, 'plugin:dialog|open', dir);
    await dialog.getByRole('button', { name: 'Choose folder…' }).click();
    await dialog.getByRole('status').waitFor({ timeout: 30_000 });
    expect(await dialog.getByRole('status').textContent()).toBe(
      `Wrote 9 files: ${NAMES.join(', ')}. Paste head.html into your page’s <head>.`);
    const tool = (cmd: string, args: string[]) => spawnSync(cmd, args, { cwd: dir, encoding: 'utf8' }).stdout;
    const pngs: [string, number][] = [['favicon-16x16.png', 16], ['favicon-32x32.png', 32], ['apple-touch-icon.png', 180],
      ['icon-192.png', 192], ['icon-512.png', 512]];
    for (const [file, size] of pngs) expect(tool('file', ['-b', file])).toContain(`PNG image data, ${size} x ${size}`);
    const ico = tool('icotool', ['-l', 'favicon.ico']).trim().split('\n');
    expect(ico.map((line) => /--width=(\d+) --height=(\d+)/.exec(line)?.slice(1))).toEqual([['16', '16'], ['32', '32'], ['48', '48']]);
    expect(fs.readFileSync(path.join(dir, 'favicon.svg'), 'utf8')).toContain('<svg');
    await page.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });
});
