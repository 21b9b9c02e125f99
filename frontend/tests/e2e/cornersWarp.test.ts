// The Round corners and Warp to path panels as a user meets them.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { artboardPoint, distDir, kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 832 };
const at = artboardPoint;

const screens = () => {
  const dir = path.join(distDir(), '..', 'test-screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
};
const pathD = (page: Page, id: number) => kv<string>(page, `kv.editor.objectRenderItem(${id}).d`);
const canUndo = (page: Page) => kv<boolean>(page, 'kv.editor.canUndo()');

describe('round corners panel', () => {
  it('rounds and chamfers the picked corners from the start path and commits once on Done', async () => {
    const page = await openWithProject(suite, project(1152, 1152, [[{ id: 1, x: 400, y: 100, w: 100, h: 100 }]]),
      { viewport: VIEWPORT });
    await page.mouse.click(...(await at(page, 450, 150)));
    await page.keyboard.press('c');
    const panel = page.getByRole('dialog', { name: 'Round corners' });
    await expect.poll(() => panel.locator('.pm-dialog-note').first().textContent()).toBe('All 4 corners');
    const plain = await pathD(page, 1);
    const size = panel.getByLabel(/^Radius \(in\)/);
    await size.fill('0.2');
    await expect.poll(() => pathD(page, 1)).toMatch(/C/);
    const rounded = await pathD(page, 1);
    await page.screenshot({ path: path.join(screens(), 'round-corners.png') });

    await panel.getByRole('button', { name: 'None' }).click();
    await expect.poll(() => panel.locator('.pm-dialog-note').first().textContent()).toBe('0 of 4 corners');
    expect(await pathD(page, 1)).toBe(plain);
    await panel.getByRole('button', { name: 'Select all' }).click();
    expect(await pathD(page, 1)).toBe(rounded);

    await panel.getByRole('button', { name: 'Chamfer' }).click();
    const chamfered = page.getByRole('dialog', { name: 'Chamfer corners' });
    await expect.poll(() => chamfered.getByLabel(/^Distance/).count()).toBe(1);
    const cut = await pathD(page, 1);
    expect(cut).not.toMatch(/C/);
    expect(cut).not.toBe(plain);
    expect(await canUndo(page)).toBe(false);
    await chamfered.getByRole('button', { name: 'Done' }).click();
    await expect.poll(() => chamfered.count()).toBe(0);
    expect(await kv<string>(page, 'kv.state.tool')).toBe('select');
    expect(await canUndo(page)).toBe(true);
    await kv(page, 'kv.editor.undo()');
    expect(await pathD(page, 1)).toBe(plain);
    await page.close();
  });

  it('has no session for an object without corners, and leaving the tool at size 0 commits nothing', async () => {
    const page = await openWithProject(suite, project(1152, 1152, [[{ id: 1, x: 400, y: 100, w: 100, h: 100 }]]),
      { viewport: VIEWPORT });
    await kv(page, "kv.editor.setPathD(1, 'M0 50 C0 0 100 0 100 50')");
    await kv(page, 'kv.editor.commit()');
    await kv(page, 'kv.store.setSelection([1])');
    await page.keyboard.press('c');
    await expect.poll(() => kv<string>(page, 'kv.state.tool')).toBe('round');
    expect(await page.getByRole('dialog', { name: 'Round corners' }).count()).toBe(0);
    await kv(page, "kv.editor.setPathD(1, 'M0 0 L100 0 L100 100 Z')");
    await kv(page, 'kv.editor.commit()');
    await kv(page, 'kv.store.setSelection([])');
    await kv(page, 'kv.store.setSelection([1])');
    const panel = page.getByRole('dialog', { name: 'Round corners' });
    await expect.poll(() => panel.locator('.pm-dialog-note').first().textContent()).toBe('All 3 corners');
    await page.keyboard.press('s');
    await expect.poll(() => panel.count()).toBe(0);
    // Nothing was committed on leaving: one undo goes back past the triangle to the curve.
    await kv(page, 'kv.editor.undo()');
    expect(await pathD(page, 1)).toMatch(/C/);
    await page.close();
  });
});
