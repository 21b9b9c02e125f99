// New document and Document settings as a user meets them, and saved sizes.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { kv, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const rects = project(600, 400, [[{ id: 1, x: 10, y: 10, w: 50, h: 40 }]]);

async function documentSettings(page: Page) {
  await page.getByRole('button', { name: 'File', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Document…' }).click();
  const dialog = page.getByRole('dialog', { name: 'Document settings' });
  await dialog.waitFor();
  return dialog;
}

describe('document dialogs', () => {
  it('converts typed sizes with the unit and applies size, unit and background', async () => {
    const page = await openWithProject(suite, rects, { viewport: { width: 1280, height: 860 } });
    const dialog = await documentSettings(page);
    expect(await dialog.getByLabel('W', { exact: true }).inputValue()).toBe('6.25');
    await dialog.getByLabel('W', { exact: true }).fill('12');
    await dialog.getByLabel('Unit', { exact: true }).selectOption('mm');
    expect(await dialog.getByLabel('W', { exact: true }).inputValue()).toBe('304.8');
    await dialog.getByLabel('Artboard color').fill('#ffeedd');
    await page.screenshot({ path: '/tmp/files-document.png' });
    await dialog.getByRole('button', { name: 'Apply' }).click();
    expect(await dialog.count()).toBe(0);
    const [width, unit, background] = await kv<[number, string, string]>(page, '[kv.editor.width, kv.store.unit, kv.editor.background()]');
    expect(width).toBeCloseTo(1152, 9);
    expect([unit, background]).toEqual(['mm', '#ffeedd']);
    expect(await kv(page, 'kv.state.projects[kv.state.activeProject].dirty')).toBe(true);
    await page.close();
  });

  it('keeps one saved size per name, with its first id', async () => {
    const page = await openWithProject(suite, rects);
    await page.getByRole('button', { name: 'New', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'New document' });
    await dialog.getByLabel('Size', { exact: true }).selectOption({ label: 'Letter' });
    await dialog.getByLabel('Name (optional)').fill('Letter');
    await dialog.getByRole('button', { name: 'Save size' }).click();
    expect(await dialog.getByText('Saved as "Letter". It is offered here and on the Start screen from now on.').count()).toBe(1);
    const first = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmorastix.documentSizes')!));
    await dialog.getByLabel('W', { exact: true }).fill('9');
    await dialog.getByLabel('Name (optional)').fill(' letter ');
    await dialog.getByLabel('Name (optional)').press('Enter');
    const second = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmorastix.documentSizes')!));
    expect(second).toEqual([{ id: first[0].id, name: 'letter', w: 9, h: 11, unit: 'in' }]);
    await dialog.getByRole('button', { name: 'Create' }).click();
    expect(await kv(page, '[kv.editor.width, kv.editor.height, kv.state.projects.length]')).toEqual([864, 1056, 3]);
    await page.close();
  });
});

describe('Start screen', () => {
  it('offers the saved sizes after the standard ones and makes the chosen one', async () => {
    const sizes = JSON.stringify([{ id: 's1', name: 'Banner', w: 600, h: 150.5, unit: 'mm' }, { id: 'bad', name: 'x', w: 0, h: 1, unit: 'in' }]);
    const page = await suite.open({ prefs: { tourAutoStart: 'false', documentSizes: sizes } });
    await page.waitForSelector('.pm-start');
    expect(await page.locator('.pm-start-size-label').allTextContents()).toEqual(['12 × 12 in', 'Letter', 'A4', 'A3', 'Banner']);
    const banner = page.locator('.pm-start-size').nth(4);
    expect(await banner.locator('.pm-start-size-line').textContent()).toBe('600 × 150.5 mm');
    await banner.click();
    await page.waitForSelector('.pm-start', { state: 'detached' });
    const [w, unit] = await kv<[number, string]>(page, '[kv.editor.width, kv.store.unit]');
    expect(w).toBeCloseTo(600 * 96 / 25.4, 6);
    expect(unit).toBe('mm');
    await page.close();
  });
});
