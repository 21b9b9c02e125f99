// Printing as a user meets it: the Print dialog's printers, papers, sheet
// preview and the record it hands to `print_image`. Real engine, fake bridge.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { FakeIpcConfig } from '../../src/bridge/fakeIpc';
import { distDir, fakeLog, kvInvokePath, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };
const SHOTS = path.join(distDir(), '..', 'test-screens');

const PRINTERS = [{ name: 'Office', installed: true }, { name: 'Lab', installed: false }];
const OFFICE_CAPS = {
  printer: 'Office', installed: true, current_paper: 'letter', resolution_dpi: 600, source: 'ipp',
  papers: [
    { id: 'a4', name: 'A4', width_mm: 210, height_mm: 297, left: 4, top: 4, right: 4, bottom: 4, borderless: false },
    { id: 'letter', name: 'Letter', width_mm: 215.9, height_mm: 279.4, left: 3.2, top: 4.2, right: 3.2, bottom: 4.2, borderless: false },
  ],
};
const OPTIONS = [
  { keyword: 'PageSize', label: 'Paper', choices: ['a4', 'letter'], default: 'a4' },
  { keyword: 'Duplex', label: 'Two-sided', choices: ['None', 'DuplexNoTumble'], default: 'None' },
];
const LETTER_LAYOUT = {
  page_width: 215.9, page_height: 279.4, printable: { x: 3.2, y: 4.2, width: 209.5, height: 271 },
  artwork: { x: 3.2, y: 4.2, width: 209.5, height: 209.5 }, content: { x: 40, y: 40, width: 60, height: 60 },
  scale: 0.6873, overflows: false, overflow_mm: 0, borderless: false,
};

const ART = project(1152, 1152, [[{ id: 1, x: 200, y: 200, w: 300, h: 200 }], [{ id: 2, x: 600, y: 700, w: 200, h: 200, stroke: true }]]);

function inMillimetres(text: string): string {
  const doc = JSON.parse(text);
  doc.settings = { ...doc.settings, unit: 'mm' };
  return JSON.stringify(doc);
}

function printFake(extra: FakeIpcConfig = {}): FakeIpcConfig {
  return {
    ...extra,
    answers: { list_printers: PRINTERS, printer_options: OPTIONS, page_layout: LETTER_LAYOUT, ...(extra.answers ?? {}) },
    answersBy: {
      printer_capabilities: [{ args: { printer: 'Office' }, value: OFFICE_CAPS },
        { args: { printer: 'Lab' }, value: "Couldn't open printer 'Lab': not set up", fail: true }],
      ...(extra.answersBy ?? {}),
    },
  };
}

async function open(text: string, fake: FakeIpcConfig, prefs: Record<string, string> = {}): Promise<Page> {
  const page = await openWithProject(suite, text, { viewport: VIEWPORT, fake, prefs });
  page.setDefaultTimeout(10_000);
  return page;
}

async function openPrint(page: Page) {
  await page.locator('header.pm-toolbar').getByRole('button', { name: 'Print', exact: true }).click();
  return page.getByRole('dialog', { name: 'Print' });
}

async function calls(page: Page, cmd: string) {
  return (await fakeLog(page)).filter((e) => e.type === 'call' && e.cmd === cmd).map((e) => e.args!);
}

describe('Print dialog', () => {
  it('lays out a Letter sheet, previews it and prints at actual size', async () => {
    const page = await open(inMillimetres(ART), printFake(), { pncPaper: 'a3' });
    const dialog = await openPrint(page);
    const sheet = dialog.getByRole('img', { name: 'Page preview, 215.9 by 279.4 mm' });
    await sheet.waitFor();
    expect(await dialog.getByTestId('page-facts').textContent()).toBe(
      'Page 215.9 × 279.4mm · printable 209.5 × 271mm · scaled to 69%');
    await dialog.getByText('Page size and margins from the printer itself.').waitFor();
    // The remembered A3 is not among Office's papers: its current Letter is chosen and remembered.
    expect(await dialog.getByLabel('Paper').inputValue()).toBe('letter');
    expect(await page.evaluate(() => localStorage.getItem('pelmorastix.pncPaper'))).toBe('letter');
    expect(await dialog.getByLabel('Printer').locator('option').allTextContents()).toEqual(['Office', 'Lab (not set up)']);
    expect(await dialog.getByLabel('Two-sided').inputValue()).toBe('None');
    fs.mkdirSync(SHOTS, { recursive: true });
    await dialog.screenshot({ path: path.join(SHOTS, 'print-preview.png') });

    const layout = (await calls(page, 'page_layout')).at(-1)!;
    expect(layout).toMatchObject({ printer: 'Office', pageSize: 'letter', orientation: 'portrait', scaling: 'fit' });
    expect(layout.artWidthMm as number).toBeCloseTo(304.8, 3);
    const content = layout.content as { x: number; width: number };
    // The inked box runs from the first rectangle's corner to the stroked one's outer edge.
    expect(content.x).toBeCloseTo(200 * 25.4 / 96 - 4 * 25.4 / 96, 1);

    await dialog.getByLabel('Scale').selectOption('actual');
    await expect.poll(async () => (await calls(page, 'page_layout')).at(-1)!.scaling).toBe('actual');
    await dialog.getByLabel('Copies').fill('2.7');
    await dialog.getByRole('button', { name: 'Print', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    const sent = (await calls(page, 'print_image'))[0];
    expect({ ...sent, png: undefined }).toEqual({ printer: 'Office', copies: 2, fit: false, exact: true,
      orientation: 'portrait', renderScale: 2, options: { Duplex: 'None', PageSize: 'letter' } });
    const png = Array.from(sent.png as Uint8Array);
    expect(png.slice(0, 4)).toEqual([137, 80, 78, 71]);
    // 12 in at 192 pixels per inch.
    expect((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19]).toBe(2304);
  });

  it('prints the whole part of the copies field, and 1 for text that is not a number', async () => {
    const page = await open(ART, printFake());
    for (const [text, copies] of [['abc', 1], ['2.7', 2], ['0', 1]] as const) {
      const dialog = await openPrint(page);
      await dialog.getByRole('img', { name: /^Page preview/ }).waitFor();
      await dialog.getByLabel('Copies').fill(text);
      await dialog.getByRole('button', { name: 'Print', exact: true }).click();
      await dialog.waitFor({ state: 'detached' });
      expect((await calls(page, 'print_image')).at(-1)!.copies, text).toBe(copies);
    }
  });

  it('warns of artwork past the printable area in the document unit', async () => {
    const page = await open(inMillimetres(ART), printFake({ answers: { page_layout: {
      ...LETTER_LAYOUT, scale: 1, overflows: true, overflow_mm: 3 } } }));
    const dialog = await openPrint(page);
    await dialog.getByLabel('Scale').selectOption('actual');
    const warning = dialog.getByTestId('print-overflow');
    expect(await warning.textContent()).toBe(
      '3mm of the artwork falls outside the printable area and will be cut off. Choose a larger paper, or Fit to page.');
    expect(await dialog.getByTestId('printable-box').getAttribute('stroke')).toBe('#dc2626');
    expect(await dialog.getByTestId('page-facts').textContent()).toMatch(/ · actual size$/);
  });

  it('names a printer not set up, and shows the plain image without a layout', async () => {
    const page = await open(ART, printFake({ answers: { page_layout: null } }), { pncPrinter: 'Lab' });
    const dialog = await openPrint(page);
    await dialog.getByText('This printer has been found on the network but not added to this computer', { exact: false }).waitFor();
    await dialog.getByRole('img', { name: 'Print preview' }).waitFor();
    expect(await dialog.getByLabel('Paper').isDisabled()).toBe(true);
    expect(await dialog.getByLabel('Paper').locator('option').allTextContents()).toEqual(['Unavailable']);
    expect(await dialog.getByTestId('page-facts').count()).toBe(0);
    await dialog.getByRole('button', { name: 'Print', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    expect((await calls(page, 'print_image'))[0]).toMatchObject({ printer: 'Lab', options: {} });
  });

  it('opens on Ctrl+P and refuses an empty artboard', async () => {
    const page = await open(project(960, 960, []), printFake());
    await page.locator('.pm-canvas').first().click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('Control+p');
    const dialog = page.getByRole('dialog', { name: 'Print' });
    await dialog.getByRole('alert').filter({ hasText: 'Nothing to render.' }).waitFor();
    expect(await dialog.getByRole('button', { name: 'Print', exact: true }).isDisabled()).toBe(true);
  });

  it('shows a print failure as sent and stays open', async () => {
    const page = await open(ART, printFake({ failures: { print_image: 'Could not open the selected printer.' } }));
    const dialog = await openPrint(page);
    await dialog.getByRole('img', { name: /^Page preview/ }).waitFor();
    await dialog.getByRole('button', { name: 'Print', exact: true }).click();
    await dialog.getByRole('alert').filter({ hasText: 'Could not open the selected printer.' }).waitFor();
    expect(await dialog.getByRole('button', { name: 'Print', exact: true }).isEnabled()).toBe(true);
  });
});

describe('Print dialog on the native route', () => {
  const script = path.resolve(import.meta.dirname, '../../../app/tests/print/cups_server.sh');
  const ppds = path.resolve(import.meta.dirname, '../../../app/tests/fixtures/print');
  const usable = fs.existsSync(kvInvokePath()) && spawnSync('sh', ['-c', 'command -v cupsd']).status === 0;
  let dir = '';
  beforeAll(() => {
    if (!usable) return;
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-print-page-'));
    const started = spawnSync('sh', [script, 'start', dir, ppds], { encoding: 'utf8' });
    if (started.status !== 0) throw new Error(`the test print server did not start: ${started.stderr}`);
  });
  afterAll(() => {
    if (dir) spawnSync('sh', [script, 'stop', dir]);
  });

  it.runIf(usable)('prints through the real commands into a capture queue', async () => {
    const page = await openWithProject(suite, inMillimetres(project(400, 300, [[{ id: 1, x: 50, y: 50, w: 200, h: 100 }]])), {
      viewport: VIEWPORT, prefs: { tourAutoStart: 'false', pncPrinter: 'kv-pdf' }, nativeEnv: { CUPS_SERVER: path.join(dir, 'cups.sock') },
      fake: { native: ['list_printers', 'printer_capabilities', 'printer_options', 'page_layout', 'print_image'] },
    });
    page.setDefaultTimeout(20_000);
    const dialog = await openPrint(page);
    await dialog.getByRole('img', { name: /^Page preview, / }).waitFor();
    // The printer list and its page come from the print server after the preview first shows.
    await expect.poll(() => dialog.getByLabel('Printer').inputValue(), { timeout: 20_000 }).toBe('kv-pdf');
    await expect.poll(() => dialog.getByTestId('page-facts').textContent(), { timeout: 20_000 })
      .toMatch(/^Page [\d.]+ × [\d.]+mm · printable /);
    await dialog.getByRole('button', { name: 'Print', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    const out = path.join(dir, 'out', 'kv-pdf.out');
    await expect.poll(() => fs.existsSync(out) && fs.statSync(out).size > 0, { timeout: 20_000 }).toBe(true);
    expect(fs.readFileSync(out).subarray(0, 5).toString()).toBe('%PDF-');
  });
});
