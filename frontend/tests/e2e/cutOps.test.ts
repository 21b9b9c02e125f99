// The cutting operations as a user meets them: the Boolean fly-out, the
// Knockout, Join and Auto-bridge dialogs, the Silhouette and Invert panels
// and Cut Layering, all on the real engine.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { distDir, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };
const count = (page: Page) => kv<number>(page, 'kv.editor.objectSummaries().length');
const screens = () => {
  const dir = path.join(distDir(), '..', 'test-screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
};
const select = (page: Page, ids: number[]) => kv(page, `kv.store.setSelection(${JSON.stringify(ids)})`);
const open = (page: Page, flag: string) => kv(page, `kv.store.setDialogOpen('${flag}', true)`);

// Three stacked squares (bottom first), each in its own layer.
const stack = project(1152, 900, [
  [{ id: 1, x: 100, y: 100, w: 300, h: 300 }],
  [{ id: 2, x: 160, y: 160, w: 180, h: 180 }],
  [{ id: 3, x: 220, y: 220, w: 60, h: 60 }],
]);
const pair = project(1152, 900, [[{ id: 1, x: 100, y: 100, w: 200, h: 200 }], [{ id: 2, x: 200, y: 200, w: 200, h: 200 }]]);
const one = project(1152, 900, [[{ id: 1, x: 100, y: 100, w: 200, h: 200 }]]);

describe('boolean fly-out', () => {
  it('intersect leaves one object and undo brings both back', async () => {
    const page = await openWithProject(suite, pair, { viewport: VIEWPORT });
    await select(page, [1, 2]);
    await page.getByRole('button', { name: 'Boolean' }).hover();
    await page.getByRole('menuitem', { name: 'Intersect' }).click();
    await expect.poll(() => count(page)).toBe(1);
    expect(await kv<string>(page, 'kv.editor.objectSummaries()[0].name')).toBe('Boolean');
    await page.keyboard.press('Control+z');
    await expect.poll(() => count(page)).toBe(2);
    await page.close();
  });
});

describe('knockout dialog', () => {
  it('shows its count lines, cancels, and knocks out a three-colour stack', async () => {
    const page = await openWithProject(suite, stack, { viewport: VIEWPORT });
    await kv(page, "kv.editor.setFill(2, '#2563eb'), kv.editor.setFill(3, '#facc15'), kv.store.refresh()");
    await select(page, [1]);
    await open(page, 'knockoutOpen');
    const dialog = page.getByRole('dialog', { name: 'Knockout' });
    await expect.poll(() => dialog.getByText('Select at least two overlapping objects.').count()).toBe(1);
    expect(await dialog.getByRole('button', { name: 'Knock out' }).isDisabled()).toBe(true);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await select(page, [1, 2, 3]);
    await open(page, 'knockoutOpen');
    await expect.poll(() => dialog.getByText(/^3 objects selected\. Each is cut/).count()).toBe(1);
    await dialog.getByRole('button', { name: 'Knock out' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await count(page)).toBe(3);
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual([1, 2, 3]);
    await page.screenshot({ path: path.join(screens(), 'cutops-knockout.png') });
    await page.close();
  });
});

describe('join dialog', () => {
  it('says when nothing is open, joins two open pieces into one closed outline and closes', async () => {
    const page = await openWithProject(suite, pair, { viewport: VIEWPORT });
    await select(page, [1]);
    await open(page, 'joinOpen');
    const dialog = page.getByRole('dialog', { name: 'Join' });
    await expect.poll(() => dialog.getByText('1 object selected.').count()).toBe(1);
    await dialog.getByRole('button', { name: 'Join' }).click();
    await expect.poll(() => dialog.getByRole('alert').textContent())
      .toBe('Nothing to join: the selection has no open paths.');
    await dialog.getByRole('button', { name: 'Close' }).click();
    await kv(page, "kv.editor.setPathD(1, 'M0 0 L100 0 L100 100'), kv.editor.setPathD(2, 'M100 100 L0 100 L0 0.5'), "
      + 'kv.editor.setObjectTransform(1, 1, 0, 0, 1, 0, 0), kv.editor.setObjectTransform(2, 1, 0, 0, 1, 0, 0)');
    await select(page, [1, 2]);
    await open(page, 'joinOpen');
    await dialog.getByRole('button', { name: 'Join' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await count(page)).toBe(1);
    expect(await kv<string>(page, 'kv.editor.objectSummaries()[0].name')).toBe('Joined');
    await page.close();
  });
});

describe('silhouette and invert panels', () => {
  it('silhouette shows its empty sentence for a bare line and welds a square', async () => {
    const page = await openWithProject(suite, one, { viewport: VIEWPORT });
    await kv(page, "kv.editor.setPathD(1, 'M0 0 L100 0'), kv.editor.clearFill(1), kv.editor.clearStroke(1)");
    await select(page, [1]);
    await open(page, 'silhouetteOpen');
    const panel = page.getByRole('dialog', { name: 'Silhouette' });
    await expect.poll(() => panel.getByText('1 object selected.').count()).toBe(1);
    await panel.getByRole('button', { name: 'Apply' }).click();
    await expect.poll(() => panel.getByRole('alert').textContent()).toBe(
      'Nothing in the selection encloses an area. Open paths need a stroke to contribute, or set a gap.');
    await panel.getByLabel(/^Gap around the artwork/).fill('2');
    await panel.getByRole('button', { name: 'Apply' }).click();
    await expect.poll(() => count(page)).toBe(2);
    expect(await kv<string>(page, 'kv.editor.objectSummaries()[0].name')).toBe('Silhouette');
    await page.close();
  });

  it('invert refuses a filled square inside, then fills a border around it', async () => {
    const page = await openWithProject(suite, one, { viewport: VIEWPORT });
    await select(page, [1]);
    await open(page, 'invertOpen');
    const panel = page.getByRole('dialog', { name: 'Invert' });
    await panel.getByRole('button', { name: 'Apply' }).click();
    await expect.poll(() => panel.getByRole('alert').textContent()).toBe(
      'The artwork encloses nothing, so there is no inside to fill. Raise the gap to close its outline, or fill out to a border.');
    await panel.getByLabel('Fill').selectOption('border');
    await panel.getByRole('button', { name: 'Apply' }).click();
    await expect.poll(() => count(page)).toBe(1);
    expect(await kv<string>(page, 'kv.editor.objectSummaries()[0].name')).toBe('Inverted');
    expect(await kv<string | undefined>(page, 'kv.editor.background()')).toBe('#000000');
    await page.close();
  });
});

describe('auto-bridge dialog', () => {
  it('previews bridges, restores the drawing on cancel and keeps them on Add bridges', async () => {
    const page = await openWithProject(suite, one, { viewport: VIEWPORT });
    const stencil = 'M100 100 H300 V300 H100 Z M150 150 V250 H250 V150 Z M400 100 H600 V300 H400 Z M420 120 V190 H580 V120 Z M420 210 V280 H580 V210 Z';
    await kv(page, `kv.editor.setPathD(1, '${stencil}'), kv.store.refresh()`);
    const before = await kv<string>(page, 'JSON.stringify(kv.editor.objectRenderItem(1))');
    await select(page, [1]);
    await open(page, 'bridgeOpen');
    const dialog = page.getByRole('dialog', { name: 'Auto-bridge' });
    // Upward: one from the ring's counter, one from each bowl of the B.
    await expect.poll(() => dialog.getByRole('status').first().textContent())
      .toBe('3 bridges across one object, shown on the canvas.');
    await dialog.getByRole('button', { name: 'Both' }).click();
    // Both ways: the B's middle stroke is bridged once.
    await expect.poll(() => dialog.getByRole('status').first().textContent())
      .toBe('5 bridges across one object, shown on the canvas.');
    await dialog.getByLabel(/^Width/).fill('0');
    await expect.poll(() => dialog.getByRole('alert').textContent()).toBe('Enter a width above zero.');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    expect(await kv<string>(page, 'JSON.stringify(kv.editor.objectRenderItem(1))')).toBe(before);

    await open(page, 'bridgeOpen');
    await dialog.getByRole('button', { name: 'Both' }).click();
    await expect.poll(() => dialog.getByRole('status').first().textContent()).toMatch(/^5 bridges/);
    await page.screenshot({ path: path.join(screens(), 'cutops-bridges-preview.png') });
    await dialog.getByRole('button', { name: 'Add bridges' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    await page.screenshot({ path: path.join(screens(), 'cutops-bridges.png') });
    expect(await kv<string>(page, 'JSON.stringify(kv.editor.objectRenderItem(1))')).not.toBe(before);
    await page.close();
  });
});

describe('cut layering dialog', () => {
  it('sums up the colours, builds one layer per colour and closes', async () => {
    const page = await openWithProject(suite, stack, { viewport: VIEWPORT });
    await kv(page, "kv.editor.setFill(1, '#c90f2f'), kv.editor.setFill(2, '#2563eb'), kv.editor.setFill(3, '#c81030'), "
      + 'kv.store.refresh()');
    await open(page, 'colorLayersOpen');
    const dialog = page.getByRole('dialog', { name: 'Cut Layering' });
    await expect.poll(() => dialog.getByRole('status').textContent()).toBe('Whole artboard, 3 colors → 3 layers');
    await dialog.getByLabel('Match colors to').selectOption({ label: 'Oracal 651 (adhesive vinyl)' });
    await expect.poll(() => dialog.getByRole('status').textContent()).toBe('Whole artboard, 3 colors matched to 2 → 2 layers');
    await page.screenshot({ path: path.join(screens(), 'cutops-layering.png') });
    await dialog.getByRole('button', { name: 'Build layers' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    // Two colours, each an outline and its registration marks.
    expect(await count(page)).toBe(4);
    await page.screenshot({ path: path.join(screens(), 'cutops-layered.png') });
    await page.close();
  });
});

describe('crop panel', () => {
  it('shows the box in the unit, applies it to everything and returns to select; cancel changes nothing', async () => {
    const page = await openWithProject(suite, pair, { viewport: VIEWPORT });
    await kv(page, "kv.store.setSelection([]), kv.store.setTool('crop'), kv.store.setCropRect({ x0: 0, y0: 0, x1: 96, y1: 96 })");
    const panel = page.getByRole('dialog', { name: 'Crop' });
    await expect.poll(() => panel.getByLabel(/^W/).inputValue()).toBe('1');
    await panel.getByRole('button', { name: 'Cancel (Esc)' }).click();
    expect(await kv<string>(page, 'kv.state.tool')).toBe('select');
    expect(await count(page)).toBe(2);
    // A box over the first square's corner: it is trimmed; the second, out of reach, stays as it is.
    await kv(page, "kv.store.setTool('crop'), kv.store.setCropRect({ x0: 0, y0: 0, x1: 150, y1: 150 })");
    await panel.getByRole('button', { name: 'Apply (Enter)' }).click();
    await expect.poll(() => kv<number[]>(page, 'Array.from(kv.editor.objectBounds(1))')).toEqual([100, 100, 150, 150]);
    expect(await count(page)).toBe(2);
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual([1]);
    expect(await kv<string>(page, 'kv.state.tool')).toBe('select');
    await page.close();
  });
});
