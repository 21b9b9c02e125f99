// The Objects panel as a user meets it: rows pressed, dragged and renamed,
// the stacking order read back from the engine's layer tree.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };

// Bottom first: Rect 1 alone, a group of Rect 2 and Rect 3, Rect 4 alone.
const fixture = project(1152, 1152, [
  [{ id: 1, x: 0, y: 0, w: 50, h: 50 }],
  [{ id: 2, x: 100, y: 0, w: 50, h: 50 }, { id: 3, x: 200, y: 0, w: 50, h: 50 }],
  [{ id: 4, x: 300, y: 0, w: 50, h: 50 }],
]);

type Layer = { id: number; isGroup: boolean; objects: { id: number; name: string }[] };
const tree = (page: Page) => kv<Layer[]>(page, 'kv.editor.layerTree()');
const order = async (page: Page) => (await tree(page)).map((l) => l.objects.map((o) => o.id));
const row = (page: Page, key: string) => page.locator(`[data-row="${key}"]`);

async function dragRow(page: Page, from: string, to: string, half: 'upper' | 'lower') {
  const a = (await row(page, from).locator('.pm-grip').boundingBox())!;
  const b = (await row(page, to).boundingBox())!;
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(b.x + b.width / 2, b.y + (half === 'upper' ? 0.25 : 0.75) * b.height, { steps: 8 });
  await page.mouse.up();
}

describe('Objects panel', () => {
  it('lists the stack top first and reorders layers and group members by dragging', async () => {
    const page = await openWithProject(suite, fixture, { viewport: VIEWPORT });
    const keys = await page.locator('[data-row]').evaluateAll((els) => els.map((e) => e.getAttribute('data-row')));
    expect(keys).toEqual(['o4', 'g6', 'o3', 'o2', 'o1']);
    expect(await order(page)).toEqual([[1], [2, 3], [4]]);

    await dragRow(page, 'o1', 'o4', 'upper');
    expect(await order(page)).toEqual([[2, 3], [4], [1]]);
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(true);

    await dragRow(page, 'o3', 'o1', 'upper');
    expect(await order(page)).toEqual([[2], [4], [1], [3]]);
    expect(await kv(page, 'kv.editor.groupLayerOf(3)')).toBeUndefined();
  });

  it('selects, shift-toggles a group, hides, locks and renames only on a real change', async () => {
    const page = await openWithProject(suite, fixture, { viewport: VIEWPORT });
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(false);
    await row(page, 'o4').getByRole('button', { name: 'Rename' }).click();
    await page.getByLabel('Name', { exact: true }).press('Enter');
    expect(await kv(page, 'kv.editor.canUndo()')).toBe(false);

    await row(page, 'o4').locator('.pm-thumb').click();
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([4]);
    await row(page, 'g6').locator('.pm-object-name').click({ modifiers: ['Shift'] });
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([4, 2, 3]);
    await row(page, 'g6').locator('.pm-object-name').click({ modifiers: ['Shift'] });
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([4]);

    await row(page, 'o1').getByRole('button', { name: 'Hide' }).click();
    await row(page, 'o1').getByRole('button', { name: 'Lock' }).click();
    const one = (await tree(page))[0].objects[0] as unknown as { visible: boolean; locked: boolean };
    expect([one.visible, one.locked]).toEqual([false, true]);
    expect(await row(page, 'o1').getByRole('button', { name: 'Show' }).count()).toBe(1);

    await row(page, 'o4').getByRole('button', { name: 'Rename' }).click();
    await page.getByLabel('Name', { exact: true }).fill('Sign <b>');
    await page.getByLabel('Name', { exact: true }).press('Enter');
    expect((await tree(page)).at(-1)!.objects[0].name).toBe('Sign <b>');
    expect(await row(page, 'o4').locator('.pm-object-name').textContent()).toBe('Sign <b>');
  });

  it('opens renaming on two presses of a name 300 ms apart, not 500 ms apart', async () => {
    const page = await openWithProject(suite, fixture, { viewport: VIEWPORT });
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
    const name = row(page, 'o2').locator('.pm-object-name');
    const rename = page.getByLabel('Name', { exact: true });
    await name.click();
    await page.clock.runFor(500);
    await name.click();
    expect(await rename.count()).toBe(0);
    await page.clock.runFor(300);
    await name.click();
    expect(await rename.count()).toBe(1);
    await rename.press('Escape');
    expect(await rename.count()).toBe(0);
  });
});
