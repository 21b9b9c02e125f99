// The object context menu and the Plot settings dialog as a user meets them.
import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { artboardPoint, distDir, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 832 };
const at = artboardPoint;

const twoRects = project(1152, 1152, [[{ id: 1, x: 100, y: 100, w: 200, h: 100 }], [{ id: 2, x: 400, y: 100, w: 100, h: 100 }]]);

describe('object context menu', () => {
  it('mirrors, opens Plot settings, refuses bad passes and stores rounded ones', async () => {
    const page = await openWithProject(suite, twoRects, { viewport: VIEWPORT });
    await page.mouse.click(...(await at(page, 450, 150)), { button: 'right' });
    const items = await page.locator('.pm-context-menu [role="menuitem"]').allTextContents();
    expect(items).toContain('Mirror horizontal');
    expect(items).not.toContain('Group selection');
    expect(items).not.toContain('Ungroup');
    const dir = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(dir, { recursive: true });
    await page.screenshot({ path: path.join(dir, 'tools-context-menu.png') });
    await page.getByRole('menuitem', { name: 'Mirror horizontal' }).click();
    const copy = await kv<number>(page, 'kv.state.selectedId');
    expect(Array.from(await kv<number[]>(page, `Array.from(kv.editor.objectBounds(${copy}))`))).toEqual([500, 100, 600, 200]);
    await page.mouse.click(...(await at(page, 450, 150)), { button: 'right' });
    await page.getByRole('menuitem', { name: 'Plot settings…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Plot settings' });
    await expect.poll(() => dialog.isVisible()).toBe(true);
    expect(await dialog.textContent()).toContain('for this object.');
    expect(await page.locator('#pm-plot-head').count()).toBe(0);
    await page.fill('#pm-plot-passes', '11');
    await dialog.getByRole('button', { name: 'Apply' }).click();
    expect(await dialog.getByRole('alert').textContent()).toBe('Passes must be a whole number from 1 to 10.');
    await page.screenshot({ path: path.join(dir, 'tools-plot-settings.png') });
    await page.fill('#pm-plot-passes', '2.4');
    expect(await dialog.getByRole('alert').count()).toBe(0);
    await page.fill('#pm-plot-force', '80');
    await page.selectOption('#pm-plot-role', 'draw');
    await dialog.getByRole('button', { name: 'Apply' }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await kv(page, 'kv.editor.objectPlot(2)')).toMatchObject({ role: 'draw', force: 80, passes: 2 });
    await page.close();
  });
});

describe('array panel', () => {
  it('previews a 3 x 4 grid live, cancels cleanly and creates one undo step', async () => {
    const page = await openWithProject(suite, twoRects, { viewport: VIEWPORT });
    await page.mouse.click(...(await at(page, 450, 150)));
    await page.keyboard.press('a');
    const panel = page.getByRole('dialog', { name: 'Array' });
    await page.getByLabel('Rows').fill('3');
    await page.getByLabel('Cols').fill('4');
    await expect.poll(() => panel.locator('.pm-array-header span').textContent()).toBe('Array: 11 copies');
    const dir = path.join(distDir(), '..', 'test-screens');
    fs.mkdirSync(dir, { recursive: true });
    await page.screenshot({ path: path.join(dir, 'tools-array.png') });
    expect(await kv(page, 'kv.editor.objectSummaries().length')).toBe(13);
    await page.getByLabel('Rows').fill('40');
    await page.getByLabel('Cols').fill('30');
    await expect.poll(() => panel.getByRole('alert').textContent()).toBe('That is more than 1000 copies.');
    expect(await kv(page, 'kv.editor.objectSummaries().length')).toBe(2);
    await panel.getByRole('button', { name: 'Cancel' }).first().click();
    expect(await kv(page, 'kv.editor.objectSummaries().length')).toBe(2);
    await page.keyboard.press('a');
    await page.getByLabel('Rows').fill('1');
    await page.getByLabel('Cols').fill('3');
    await expect.poll(() => page.locator('.pm-array-header span').textContent()).toBe('Array: 2 copies');
    await page.getByRole('button', { name: 'Create' }).click();
    expect(await kv(page, 'kv.state.selectedIds.length')).toBe(3);
    await page.keyboard.press('Control+z');
    expect(await kv(page, 'kv.editor.objectSummaries().length')).toBe(2);
    await page.close();
  });
});
