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
    expect(await page.locator('.pm-node-hint').textContent()).toBe('Click an object with corners to round');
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

describe('warp to path panel', () => {
  const twoObjects = project(1152, 1152, [[
    { id: 1, x: 400, y: 100, w: 100, h: 100 }, { id: 2, x: 300, y: 400, w: 500, h: 60 },
  ]]);
  const transform = (page: Page) => kv<number[]>(page, 'Array.from(kv.editor.objectTransform(1))');

  it('waits for a guide picked on the canvas, warps again on each change and cancels back', async () => {
    const page = await openWithProject(suite, twoObjects, { viewport: VIEWPORT });
    const plain = await pathD(page, 1);
    const placed = await transform(page);
    await page.mouse.click(...(await at(page, 450, 150)), { button: 'right' });
    await page.getByRole('menuitem', { name: 'Warp to path…' }).click();
    const panel = page.getByRole('dialog', { name: 'Warp to path' });
    await expect.poll(() => panel.locator('.pm-dialog-note').textContent()).toBe('Pick the path to bend this object around.');
    expect(await panel.getByRole('button', { name: 'Click a path on the canvas…' }).count()).toBe(1);
    expect(await panel.getByRole('button', { name: 'Apply' }).isDisabled()).toBe(true);

    await page.mouse.click(...(await at(page, 550, 430)));
    await expect.poll(() => panel.getByRole('button', { name: /^Path: / }).count()).toBe(1);
    await expect.poll(() => panel.locator('.pm-dialog-note').textContent()).toMatch(/^\d+ nodes: a warp resamples the outline\.$/);
    const warped = await pathD(page, 1);
    expect(warped).not.toBe(plain);
    expect(await panel.getByRole('button', { name: 'Apply' }).isEnabled()).toBe(true);
    await page.screenshot({ path: path.join(screens(), 'warp-to-path.png') });

    await panel.getByLabel('Stretch to fit the path').uncheck();
    await expect.poll(() => panel.getByLabel('Position').inputValue()).toBe('center');
    await panel.getByLabel('Flip across the path').check();
    await expect.poll(() => pathD(page, 1)).not.toBe(warped);
    await panel.getByLabel('Amount').fill('50');
    await expect.poll(() => panel.getByText('Amount 50%').count()).toBe(1);

    await panel.getByRole('button', { name: 'Cancel' }).first().click();
    await expect.poll(() => panel.count()).toBe(0);
    expect(await pathD(page, 1)).toBe(plain);
    expect(await transform(page)).toEqual(placed);
    expect(await kv<boolean>(page, 'kv.state.pickWarpPath')).toBe(false);
    await page.close();
  });

  it('applies as one undo step', async () => {
    const page = await openWithProject(suite, twoObjects, { viewport: VIEWPORT });
    const plain = await pathD(page, 1);
    await page.mouse.click(...(await at(page, 450, 150)), { button: 'right' });
    await page.getByRole('menuitem', { name: 'Warp to path…' }).click();
    const panel = page.getByRole('dialog', { name: 'Warp to path' });
    await page.mouse.click(...(await at(page, 550, 430)));
    await expect.poll(() => panel.getByRole('button', { name: 'Apply' }).isEnabled()).toBe(true);
    await panel.getByRole('button', { name: 'Apply' }).click();
    await expect.poll(() => panel.count()).toBe(0);
    const warped = await pathD(page, 1);
    expect(warped).not.toBe(plain);
    await kv(page, 'kv.editor.undo()');
    expect(await pathD(page, 1)).toBe(plain);
    await page.close();
  });
});

describe('round tool on the canvas', () => {
  it('picks corners by their dots, scrubs the size by dragging and stops at 0', async () => {
    const page = await openWithProject(suite, project(1152, 1152, [[
      { id: 1, x: 400, y: 100, w: 100, h: 100 }, { id: 2, x: 400, y: 400, w: 100, h: 100 },
    ]]), { viewport: VIEWPORT });
    const plain = await pathD(page, 1);
    await kv(page, 'kv.store.setSelection([1])');
    await page.keyboard.press('c');
    const panel = page.getByRole('dialog', { name: 'Round corners' });
    const picked = () => panel.locator('.pm-dialog-note').first().textContent();
    await expect.poll(picked).toBe('All 4 corners');
    expect(await page.locator('.pm-node-hint').textContent()).toMatch(/^Drag up or down to set the radius · /);
    await page.mouse.click(...(await at(page, 400, 100)));
    await expect.poll(picked).toBe('1 of 4 corners');
    await page.keyboard.down('Shift');
    await page.mouse.click(...(await at(page, 500, 100)));
    await page.keyboard.up('Shift');
    await expect.poll(picked).toBe('2 of 4 corners');

    const [x, y] = await at(page, 450, 150);
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y - 30, { steps: 3 });
    await page.mouse.up();
    await expect.poll(() => panel.getByLabel(/^Radius/).inputValue()).not.toBe('0');
    expect(await pathD(page, 1)).toMatch(/C/);
    await page.screenshot({ path: path.join(screens(), 'round-corners-scrub.png') });

    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y + 200, { steps: 3 });
    await page.mouse.up();
    await expect.poll(() => panel.getByLabel(/^Radius/).inputValue()).toBe('0');
    expect(await pathD(page, 1)).toBe(plain);

    // Moving to another object commits a rounded session and begins one there.
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y - 30, { steps: 3 });
    await page.mouse.up();
    await page.mouse.click(...(await at(page, 450, 450)));
    await expect.poll(() => kv<number>(page, 'kv.state.roundSession?.id')).toBe(2);
    expect(await kv<boolean>(page, 'kv.editor.canUndo()')).toBe(true);
    expect(await pathD(page, 1)).toMatch(/C/);
    await page.close();
  });
});
