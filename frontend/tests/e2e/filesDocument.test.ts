// New document and Document settings as a user meets them, and saved sizes.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { fakeCalls, kv, openWithProject, pageSuite } from './harness';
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
    expect(await kv(page, '[kv.editor.width, kv.editor.height, kv.state.projects.length]')).toEqual([864, 1056, 2]);
    await page.close();
    // The next start reads what the dialog stored (the test pages begin from given storage).
    const next = await suite.open({ prefs: { tourAutoStart: 'false', documentSizes: JSON.stringify(second) } });
    await next.waitForSelector('.pm-start');
    expect(await next.locator('.pm-start-size-label').allTextContents()).toEqual(['12 × 12 in', 'Letter', 'A4', 'A3', 'letter']);
    expect(await next.locator('.pm-start-size').nth(4).locator('.pm-start-size-line').textContent()).toBe('9 × 11 in');
    await next.close();
  });
});

describe('saved sizes dialog', () => {
  const stored = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('pelmorastix.documentSizes') ?? 'null'));
  const sizes = [{ id: 's1', name: 'Banner', w: 600, h: 150.5, unit: 'mm' }, { id: 's2', name: 'Card', w: 3.5, h: 2, unit: 'in' }];

  it('stores each change as its field is left, puts refused values back and deletes', async () => {
    const page = await openWithProject(suite, rects, { prefs: { documentSizes: JSON.stringify(sizes) },
      viewport: { width: 1100, height: 800 } });
    await page.getByRole('button', { name: 'New', exact: true }).click();
    const doc = page.getByRole('dialog', { name: 'New document' });
    await doc.getByRole('button', { name: 'Manage…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Saved sizes' });
    await dialog.waitFor();
    expect(await dialog.locator('th').allTextContents()).toEqual(['Name', 'Width', 'Height', 'Unit', '']);
    await page.screenshot({ path: '/tmp/files-saved-sizes.png' });

    const name = dialog.getByLabel('Name of Banner');
    await name.fill('   ');
    await name.press('Enter');
    expect(await dialog.getByLabel('Name of Banner').inputValue()).toBe('Banner');
    await dialog.getByLabel('Name of Banner').fill(' Wide banner ');
    expect((await stored(page))[0].name).toBe('Banner');
    await dialog.getByLabel('Width of Banner').focus();
    expect((await stored(page))[0]).toEqual({ ...sizes[0], name: 'Wide banner' });

    const width = dialog.getByLabel('Width of Wide banner');
    await width.fill('0');
    await width.press('Enter');
    expect(await width.inputValue()).toBe('600');
    await width.fill('650.25');
    await width.press('Enter');
    await dialog.getByLabel('Unit of Card').selectOption('mm');
    expect(await stored(page)).toEqual([{ id: 's1', name: 'Wide banner', w: 650.25, h: 150.5, unit: 'mm' },
      { id: 's2', name: 'Card', w: 3.5, h: 2, unit: 'mm' }]);
    // The New document dialog's choice, hidden behind this one, follows at once.
    expect(await page.locator('select[aria-label="Size"] optgroup[label="Saved"] option').allTextContents())
      .toEqual(['Wide banner (650.25 × 150.5 mm)', 'Card (3.5 × 2 mm)']);

    await dialog.getByRole('button', { name: 'Delete Wide banner' }).click();
    await dialog.getByRole('button', { name: 'Delete Card' }).click();
    expect(await stored(page)).toEqual([]);
    expect(await dialog.getByText('No saved sizes. Type a width and height and click Save size to keep one.').count()).toBe(1);
    await dialog.getByRole('button', { name: 'Done' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await doc.getByRole('button', { name: 'Manage…' }).count()).toBe(0);
    expect(await doc.locator('optgroup[label="Saved"]').count()).toBe(0);
    await page.close();
  });
});

describe('printer margins', () => {
  const printers = [{ name: 'Office', installed: true }, { name: 'Gone', installed: false }, { name: 'Label', installed: true }];

  it('chooses the first installed printer, says its insets and switches the margins of this document', async () => {
    const page = await openWithProject(suite, rects, { viewport: { width: 1100, height: 900 }, fake: { answers: {
      list_printers: printers, printer_margins: { left: 3.175, top: 4.2333, right: 3.175, bottom: 12.7 } } } });
    const dialog = await documentSettings(page);
    const printer = dialog.getByLabel('Printer', { exact: true });
    expect(await printer.locator('option').allTextContents()).toEqual(['Office', 'Label']);
    expect(await printer.inputValue()).toBe('Office');
    expect(await page.evaluate(() => localStorage.getItem('pelmorastix.pncPrinter'))).toBe('Office');
    const line = dialog.getByText(/^Printable inset: L/);
    expect(await line.textContent()).toBe('Printable inset: L 3.2 · T 4.2 · R 3.2 · B 12.7 mm');
    await page.screenshot({ path: '/tmp/files-document-margins.png' });

    await page.evaluate(() => (window as unknown as { __KV_FAKE__: { setAnswer(c: string, v: unknown): void } })
      .__KV_FAKE__.setAnswer('printer_margins', null));
    await printer.selectOption('Label');
    await dialog.getByText('Margins for this printer aren\u2019t available (driverless queue).').waitFor();
    expect((await fakeCalls(page, 'printer_margins')).at(-1)).toMatchObject({ printer: 'Label' });

    await dialog.getByLabel('Show printable margins on the artboard').uncheck();
    expect(await dialog.getByText(/Margins for this printer|Printable inset/).count()).toBe(0);
    expect(await kv(page, 'kv.store.showMargins')).toBe(false);
    expect(await page.evaluate(() => localStorage.getItem('pelmorastix.showMargins'))).toBe('false');
    await page.close();
  });

  it('shows "No printers found" when the listing fails', async () => {
    const page = await openWithProject(suite, rects, { fake: { failures: { list_printers: 'no CUPS' } } });
    const dialog = await documentSettings(page);
    const printer = dialog.getByLabel('Printer', { exact: true });
    expect(await printer.locator('option').allTextContents()).toEqual(['No printers found']);
    expect(await printer.isDisabled()).toBe(true);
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
