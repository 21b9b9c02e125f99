// The Offset path panel and the Simplify nodes dialog as a user meets them.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { artboardPoint, distDir, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 832 };
const at = artboardPoint;

async function pathsEntry(page: Page, name: string): Promise<void> {
  await page.mouse.click(...(await at(page, 450, 150)), { button: 'right' });
  await page.getByRole('menuitem', { name }).click();
}

const oneRect = project(1152, 1152, [[{ id: 1, x: 400, y: 100, w: 100, h: 100 }]]);
const screens = () => {
  const dir = path.join(distDir(), '..', 'test-screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
};
const count = (page: Page) => kv<number>(page, 'kv.editor.objectSummaries().length');

describe('offset path panel', () => {
  it('previews, refuses a collapsing offset, cancels cleanly and keeps one offset', async () => {
    const page = await openWithProject(suite, oneRect, { viewport: VIEWPORT });
    await pathsEntry(page, 'Offset path…');
    const panel = page.getByRole('dialog', { name: 'Offset path' });
    await expect.poll(() => panel.locator('.pm-dialog-note').textContent()).toBe('Growing outward.');
    expect(await count(page)).toBe(2);
    await page.screenshot({ path: path.join(screens(), 'shape-offset.png') });
    const distance = panel.getByLabel(/^Distance/);
    await distance.fill('-5');
    await expect.poll(() => panel.getByRole('alert').textContent())
      .toBe('That inward offset collapses the shape. Try a smaller one.');
    expect(await count(page)).toBe(1);
    await distance.fill('0');
    await expect.poll(() => panel.getByRole('alert').textContent()).toBe('Enter a non-zero distance.');
    await panel.getByRole('button', { name: 'Cancel' }).first().click();
    expect(await count(page)).toBe(1);

    await pathsEntry(page, 'Offset path…');
    await expect.poll(() => count(page)).toBe(2);
    await page.getByRole('dialog', { name: 'Offset path' }).getByRole('button', { name: 'Offset' }).click();
    expect(await count(page)).toBe(2);
    expect(await kv<number>(page, 'kv.state.selectedIds.length')).toBe(1);
    await page.close();
  });
});

describe('simplify nodes dialog', () => {
  it('shows the node counts, restores at tolerance 0 and on cancel', async () => {
    const page = await openWithProject(suite, oneRect, { viewport: VIEWPORT });
    await kv(page, "kv.editor.setPathD(1, 'M0 0 L50 0.5 L100 0 L100 100 L50 100 L0 100 Z')");
    await kv(page, 'kv.store.refresh()');
    await page.mouse.click(...(await at(page, 450, 150)));
    await pathsEntry(page, 'Simplify nodes…');
    const dialog = page.getByRole('dialog', { name: 'Simplify nodes' });
    await expect.poll(() => dialog.locator('.pm-dialog-note').textContent()).toBe('6 → 4 nodes (33% fewer)');
    await page.screenshot({ path: path.join(screens(), 'shape-simplify.png') });
    await dialog.getByLabel(/^Tolerance/).fill('0');
    await expect.poll(() => dialog.locator('.pm-dialog-note').textContent()).toBe('6 → 6 nodes');
    await dialog.getByLabel(/^Tolerance/).fill('0.5');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    expect(await kv<number>(page, 'kv.editor.nodeCount(1)')).toBe(6);
    await page.close();
  });
});
