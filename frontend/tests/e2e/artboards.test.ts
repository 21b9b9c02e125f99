// The artboard strip under the canvas as a user meets it, on the real engine.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const rects = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);

// The mascot rests over the strip's left end; these tests press the tabs under it.
const open = (viewport?: { width: number; height: number }) =>
  openWithProject(suite, rects, { viewport, prefs: { quibboHidden: 'true' } });
const tabs = (page: Page) => page.locator('.pm-sheet-tab');
const names = (page: Page) => kv<string[]>(page, 'kv.editor.sheetNames()');
const active = (page: Page) => kv<number>(page, 'kv.editor.activeSheet()');
const dirty = (page: Page) => kv<boolean>(page, 'kv.state.projects[kv.state.activeProject].dirty');

async function addArtboard(page: Page): Promise<void> {
  const before = await tabs(page).count();
  await page.getByRole('button', { name: 'Add artboard' }).click();
  await page.waitForFunction((n) => document.querySelectorAll('.pm-sheet-tab').length === n, before + 1);
}

async function openMenu(page: Page, index: number) {
  await tabs(page).nth(index).click({ button: 'right' });
  const menu = page.locator('.pm-sheet-menu');
  await menu.waitFor();
  return menu;
}

describe('artboard strip', () => {
  it('adds an artboard of the active size, switches with a fit and clears the selection', async () => {
    const page = await open({ width: 1200, height: 800 });
    await kv(page, 'kv.editor.setSize(300, 900)');
    await addArtboard(page);
    expect(await names(page)).toHaveLength(2);
    expect(await active(page)).toBe(1);
    expect(await kv(page, '[kv.editor.width, kv.editor.height]')).toEqual([300, 900]);
    expect(await tabs(page).nth(1).getAttribute('aria-selected')).toBe('true');
    expect(await dirty(page)).toBe(true);

    await kv(page, 'kv.editor.setSize(1200, 200)');
    await tabs(page).first().click();
    expect(await active(page)).toBe(0);
    await kv(page, 'kv.store.setSelectedId(1)');
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([1]);
    // A tall artboard and a wide one fit at different scales.
    const first = await kv<number>(page, 'kv.view.scale');
    await tabs(page).nth(1).click();
    expect(await kv(page, 'kv.state.selectedIds')).toEqual([]);
    expect(await kv<number>(page, 'kv.view.scale')).not.toBeCloseTo(first, 3);
    await page.close();
  });

  it('renames by double-click: blanks and Escape keep the name, Enter and leaving store the trimmed text', async () => {
    const page = await open();
    const original = (await names(page))[0];
    const rename = async (text: string, end: 'Enter' | 'Escape' | 'blur') => {
      await tabs(page).first().dblclick();
      const field = page.getByLabel('Artboard name');
      // The whole name is selected, so typing replaces it.
      await field.pressSequentially(text);
      if (end === 'blur') await page.locator('.pm-canvas').click({ position: { x: 5, y: 5 } });
      else await field.press(end);
      await field.waitFor({ state: 'detached' });
      return names(page);
    };
    expect(await rename('   ', 'Enter')).toEqual([original]);
    expect(await dirty(page)).toBe(false);
    expect(await rename('Back', 'Escape')).toEqual([original]);
    expect(await rename('  Back  ', 'Enter')).toEqual(['Back']);
    expect(await rename('Front', 'blur')).toEqual(['Front']);
    expect(await tabs(page).first().getAttribute('title')).toBe('Front');
    await page.close();
  });

  it('opens its menu inside the window above the pointer; a key or an outside press closes it', async () => {
    const page = await open({ width: 1000, height: 700 });
    const menu = await openMenu(page, 0);
    expect(await menu.getByRole('menuitem', { name: 'Delete' }).isDisabled()).toBe(true);
    const tab = (await tabs(page).first().boundingBox())!;
    const box = (await menu.boundingBox())!;
    expect(box.y + box.height).toBeLessThanOrEqual(tab.y + tab.height);
    expect(box.x).toBeGreaterThanOrEqual(6);
    expect(box.y + box.height).toBeLessThanOrEqual(700 - 6);
    await page.keyboard.press('Shift');
    await menu.waitFor({ state: 'detached' });

    await addArtboard(page);
    await openMenu(page, 0);
    expect(await active(page)).toBe(0);
    await page.screenshot({ path: '/tmp/artboard-strip-menu.png' });
    await page.mouse.click(500, 300);
    await page.locator('.pm-sheet-menu').waitFor({ state: 'detached' });
    await page.close();
  });

  it('duplicates the engine\'s way and renames from the menu', async () => {
    const page = await open();
    const menu = await openMenu(page, 0);
    await menu.getByRole('menuitem', { name: 'Duplicate' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.pm-sheet-tab').length === 2);
    const doc = JSON.parse(await kv<string>(page, 'kv.editor.toJson()')) as { sheets: { name: string; doc: { layers: unknown } }[] };
    expect(doc.sheets[1].doc.layers).toEqual(doc.sheets[0].doc.layers);
    expect(await tabs(page).allTextContents()).toEqual(doc.sheets.map((s) => s.name));

    await (await openMenu(page, 1)).getByRole('menuitem', { name: 'Rename' }).click();
    await page.getByLabel('Artboard name').fill('Copy');
    await page.getByLabel('Artboard name').press('Enter');
    expect((await names(page))[1]).toBe('Copy');
    await page.close();
  });

  it('asks before deleting the active artboard with objects, and deletes others at once', async () => {
    const page = await open();
    const first = (await names(page))[0];
    await addArtboard(page);
    await addArtboard(page);
    expect(await names(page)).toHaveLength(3);
    // The active third artboard is empty: no question.
    await (await openMenu(page, 2)).getByRole('menuitem', { name: 'Delete' }).click();
    expect(await names(page)).toHaveLength(2);

    await (await openMenu(page, 0)).getByRole('menuitem', { name: 'Delete' }).click();
    const ask = page.getByRole('dialog', { name: 'Delete artboard' });
    expect(await ask.locator('.pm-dialog-text').textContent()).toBe(`\u201c${first}\u201d and everything on it will be deleted.`);
    await ask.getByRole('button', { name: 'Cancel' }).click();
    expect(await names(page)).toHaveLength(2);

    await (await openMenu(page, 0)).getByRole('menuitem', { name: 'Delete' }).click();
    await ask.getByRole('button', { name: 'Delete' }).click();
    expect(await names(page)).toHaveLength(1);
    expect(await names(page)).not.toContain(first);
    await page.close();
  });

  it('moves a dragged tab to where it is dropped, but not while a name is edited', async () => {
    const page = await open();
    await addArtboard(page);
    await addArtboard(page);
    const start = await names(page);
    await tabs(page).nth(1).dragTo(tabs(page).nth(0));
    expect(await names(page)).toEqual([start[1], start[0], start[2]]);
    await tabs(page).nth(2).dragTo(tabs(page).nth(0));
    expect(await names(page)).toEqual([start[2], start[1], start[0]]);
    expect(await tabs(page).allTextContents()).toEqual([start[2], start[1], start[0]]);

    // Dragging across the field being edited selects text and leaves the order.
    await tabs(page).nth(0).dblclick();
    await page.getByLabel('Artboard name').dragTo(tabs(page).nth(2));
    expect(await names(page)).toEqual([start[2], start[1], start[0]]);
    expect(await page.getByLabel('Artboard name').count()).toBe(1);
    await page.close();
  });
});
