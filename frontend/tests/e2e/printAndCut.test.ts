// Print and cut as a user meets it: the Plotter dialog's Print & Cut section
// over the canvas's mark overlay, and the print-with-marks dialog's sheet
// check and print record. Real engine, fake bridge.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { FakeIpcConfig } from '../../src/bridge/fakeIpc';
import { distDir, fakeLog, kv, kvInvokePath, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };
const SHOTS = path.join(distDir(), '..', 'test-screens');
const K = 96 / 25.4;
const ART = project(210 * K, 297 * K, [[{ id: 1, x: 150, y: 150, w: 400, h: 300 }]]);

/** Four L marks framing a rectangle whose outer edge is `edge` mm inside an A4 sheet, 1 mm thick. */
function overlayAt(edge: number, corner = 'bottom_right') {
  const t = K;
  const x0 = edge * K + t / 2, y0 = x0, x1 = 210 * K - x0, y1 = 297 * K - y0, arm = 20 * K;
  const L = (x: number, y: number, dx: number, dy: number) => [[x + dx * arm, y], [x, y], [x, y + dy * arm]];
  return {
    marks: [{ corner: 'top_left', points: L(x0, y0, 1, 1) }, { corner: 'top_right', points: L(x1, y0, -1, 1) },
      { corner: 'bottom_left', points: L(x0, y1, 1, -1) }, { corner: 'bottom_right', points: L(x1, y1, -1, -1) }],
    rect: { x: x0, y: y0, width: x1 - x0, height: y1 - y0 }, thickness: t, origin: [x1, y1], origin_corner: corner,
  };
}

const A4_CAPS = { printer: 'Office', installed: true, current_paper: 'a4', source: 'ipp',
  papers: [{ id: 'a4', name: 'A4', width_mm: 210, height_mm: 297, left: 4, top: 4, right: 4, bottom: 4, borderless: false }] };
const A4_MARGINS = { left: 4, top: 4, right: 4, bottom: 4, page_width: 210, page_height: 297 };

async function openPlotter(answers: Record<string, unknown>, extra: FakeIpcConfig = {}): Promise<Page> {
  const page = await openWithProject(suite, ART, {
    viewport: VIEWPORT,
    fake: { ...extra, answers: { machine_catalog: [], list_cutters: [], list_serial_ports: [],
      list_printers: [{ name: 'Office', installed: true }, { name: 'Lab', installed: false }],
      printer_capabilities: A4_CAPS, printer_margins: A4_MARGINS, ...answers } },
  });
  page.setDefaultTimeout(10_000);
  await page.getByRole('button', { name: 'Plot', exact: true }).click();
  await page.getByRole('dialog', { name: 'Plotter' }).waitFor();
  return page;
}

const section = (page: Page) => page.getByRole('region', { name: 'Print & Cut' });

async function calls(page: Page, cmd: string) {
  return (await fakeLog(page)).filter((e) => e.type === 'call' && e.cmd === cmd).map((e) => e.args!);
}

async function marksOn(page: Page) {
  await section(page).getByLabel('Registration marks (print & cut)').check();
  await expect.poll(async () => (await calls(page, 'registration_marks')).length).toBeGreaterThan(0);
}

describe('Print & Cut section', () => {
  it('edits the document\'s marks, names the origin corner and warns of marks past the page', async () => {
    const page = await openPlotter({ registration_marks: overlayAt(5) });
    const sec = section(page);
    expect(await sec.getByTestId('pnc-origin').textContent()).toContain('set the origin over origin mark shown on the artboard,');
    expect(await sec.getByRole('button', { name: 'Print with marks…' }).isDisabled()).toBe(true);
    await marksOn(page);
    await expect.poll(() => sec.getByTestId('pnc-origin').textContent())
      .toContain('set the origin over the bottom-right mark (the dot on the artboard), then press Cut');
    expect(await sec.getByTestId('pnc-past-page').count()).toBe(0);

    await sec.getByLabel('Placement').selectOption('page');
    await sec.getByLabel('Mark offset (mm), inset from the page').fill('');
    await sec.getByLabel('Line thickness (mm)').fill('0');
    await expect.poll(() => kv(page, 'kv.store.regMarks')).toMatchObject({ enabled: true, placement: 'page', offset: 0, thickness: 1 });
    const sent = (await calls(page, 'registration_marks')).at(-1)!;
    expect(sent.options).toMatchObject({ placement: 'page', offset: 0, thickness: 1 });
    expect(sent.flipX).toBe(false);

    await page.evaluate((o) => (window as unknown as { __KV_FAKE__: { setAnswer(c: string, v: unknown): void } })
      .__KV_FAKE__.setAnswer('registration_marks', o), overlayAt(-2, 'top_left'));
    await sec.getByLabel('Placement').selectOption('objects');
    await expect.poll(() => sec.getByTestId('pnc-past-page').textContent())
      .toBe('Marks extend past the page. Reduce the mark offset above or the design size.');
    expect(await sec.getByTestId('pnc-origin').textContent()).toContain('over the top-left mark');
  });
});

describe('Print & Cut on a machine without a camera', () => {
  it('says the cut runs plain and sends the job options with the marks off', async () => {
    const catalog = [{ id: 'acme-one', brand: 'Acme', model: 'One', language_kind: 'hpgl', verification: { status: 'confirmed' },
      capabilities: { heads: ['Blade'], print_and_cut: null }, defaults: {} }];
    const machines = JSON.stringify({ machines: [{ profileId: 'acme-one', label: 'Acme One', options: { units: 'mm' } }],
      activeId: 'acme-one' });
    const page = await openWithProject(suite, ART, { viewport: VIEWPORT, prefs: { machines },
      fake: { answers: { machine_catalog: catalog, list_cutters: [], list_serial_ports: [], list_printers: [],
        registration_marks: overlayAt(5) } } });
    page.setDefaultTimeout(10_000);
    await page.getByRole('button', { name: 'Plot', exact: true }).click();
    await marksOn(page);
    await section(page).getByTestId('pnc-no-camera').waitFor();
    // A settings change makes a fresh preview request: it carries the settings, with the marks off.
    await section(page).getByLabel('Placement').selectOption('page');
    await expect.poll(async () => (await calls(page, 'plot_preview')).at(-1)?.options)
      .toMatchObject({ reg_marks: { enabled: false, placement: 'page' } });
    expect(await kv(page, 'kv.store.regMarks.enabled')).toBe(true);
  });
});

describe('print with marks', () => {
  async function openMarks(page: Page) {
    await marksOn(page);
    await section(page).getByRole('button', { name: 'Print with marks…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Print & cut: print with marks' });
    await dialog.getByRole('img', { name: 'Print preview with registration marks' }).waitFor();
    return dialog;
  }

  it('reports a mark outside the printable area, and proofing breaks alignment', async () => {
    const page = await openPlotter({ registration_marks: overlayAt(3) });
    const dialog = await openMarks(page);
    // Only the queue set up here is offered.
    expect(await dialog.getByLabel('Printer').locator('option').allTextContents()).toEqual(['Office']);
    await expect.poll(() => dialog.getByTestId('marks-warning').textContent()).toBe(
      'A registration mark falls outside the printable area, so it will not print and the cutter\'s camera will not find it. Reduce the mark offset (in the Plotter dialog), shrink the design, or pick larger paper.');
    expect(await dialog.getByTestId('printable-box').getAttribute('stroke')).toBe('#dc2626');
    expect(await dialog.getByTestId('mark').count()).toBe(4);
    expect(await dialog.getByTestId('marks-artboard').textContent()).toBe('Artboard: 210 × 297 mm · printable: 202 × 289 mm');
    fs.mkdirSync(SHOTS, { recursive: true });
    await dialog.screenshot({ path: path.join(SHOTS, 'print-with-marks-preview.png') });

    await dialog.getByLabel('Fit to page (breaks alignment; proofing only)').check();
    expect(await dialog.getByTestId('marks-warning').textContent())
      .toBe('Fit to page rescales the print, so the cut will not register. Use only to proof the layout.');
    await dialog.getByRole('button', { name: 'Print', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    const sent = (await calls(page, 'print_image'))[0];
    expect(sent).toMatchObject({ printer: 'Office', copies: 1, fit: true, exact: false, orientation: 'portrait',
      renderScale: 3, options: { PageSize: 'a4' }, regMarks: { enabled: true } });
    expect(JSON.parse(sent.docJson as string).sheets).toHaveLength(1);
    const png = sent.png as number[];
    // 210 mm at 288 pixels per inch.
    expect((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19]).toBe(Math.round(210 * K * 3));
  });

  it('passes marks within the allowance, and sends no paper for a printer without papers', async () => {
    const page = await openPlotter({ registration_marks: overlayAt(3.6), printer_capabilities: { papers: [], current_paper: null },
      printer_margins: null });
    const dialog = await openMarks(page);
    expect(await dialog.getByLabel('Paper size').count()).toBe(0);
    // Without margins the artboard is the sheet, and the marks sit inside it.
    expect(await dialog.getByTestId('marks-artboard').textContent()).toBe('Artboard: 210 × 297 mm');
    expect(await dialog.getByTestId('marks-warning').count()).toBe(0);
    await dialog.getByRole('button', { name: 'Print', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    expect((await calls(page, 'print_image'))[0]).toMatchObject({ fit: false, exact: true, options: {} });
  });

  it('checks 3.6 mm against 4 mm margins as inside', async () => {
    const page = await openPlotter({ registration_marks: overlayAt(3.6) });
    const dialog = await openMarks(page);
    await dialog.getByTestId('marks-artboard').filter({ hasText: 'printable' }).waitFor();
    expect(await dialog.getByTestId('marks-warning').count()).toBe(0);
    expect(await dialog.getByTestId('printable-box').getAttribute('stroke')).toBe('#3b82f6');
  });
});

describe('Print & Cut on the native route', () => {
  it.runIf(fs.existsSync(kvInvokePath()))('checks the real marks against a 12 × 12 in artboard', async () => {
    const edge = project(1152, 1152, [[{ id: 1, x: 0, y: 400, w: 300, h: 300 }]]);
    const page = await openWithProject(suite, edge, {
      viewport: VIEWPORT,
      fake: { native: ['registration_marks'], answers: { machine_catalog: [], list_cutters: [], list_serial_ports: [],
        list_printers: [] } },
    });
    page.setDefaultTimeout(15_000);
    await page.getByRole('button', { name: 'Plot', exact: true }).click();
    const sec = section(page);
    await sec.getByLabel('Registration marks (print & cut)').check();
    // Around objects, artwork at the left edge puts the marks past the page.
    await expect.poll(() => sec.getByTestId('pnc-past-page').count(), { timeout: 20_000 }).toBe(1);
    expect(await sec.getByTestId('pnc-origin').textContent()).toContain('over the bottom-right mark');
    await sec.getByLabel('Placement').selectOption('page');
    await sec.getByLabel('Mark offset (mm), inset from the page').fill('10');
    await expect.poll(() => sec.getByTestId('pnc-past-page').count(), { timeout: 20_000 }).toBe(0);
    const overlay = (await fakeLog(page)).filter((e) => e.type === 'answer' && e.cmd === 'registration_marks').at(-1)!
      .value as { rect: { x: number; width: number } };
    expect(overlay.rect.x).toBeGreaterThanOrEqual(0);
    expect(overlay.rect.x + overlay.rect.width).toBeLessThanOrEqual(1152);
  });
});
