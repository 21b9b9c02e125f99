// Takes the user guide's 29 screenshots from the running page with the real
// engine: `npm run guide:shots`. Each shot sets up its document, opens its
// subject as a user does (mouse, keys, menus), crops to it and writes a WebP
// into src/help/guide/images/ ("@2x" files at twice the screen's resolution).
// Commands that need the machine run through the real dispatcher (kv-invoke)
// where they give the same answer on any machine (outlines in DejaVu, traces,
// toolpaths, marks, the built-in catalogue); printers and cutters, which
// differ from machine to machine, are scripted. Nothing here waits on a
// clock: every step waits for what it shows.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, describe, expect, it } from 'vitest';
import type { FakeIpcConfig } from '../../src/bridge/fakeIpc';
import { artboardPoint, kv, openPage, openWithProject, pageSuite } from '../e2e/harness';
import { rgbaPng } from '../e2e/fixtures/png';
import { project } from '../e2e/fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const IMAGES = path.join(import.meta.dirname, '../../src/help/guide/images');
const VIEWPORT = { width: 1280, height: 800 };
const K = 96 / 25.4;
// The native route starts the dispatcher once per call: seconds on a busy machine.
const NATIVE = { timeout: 30_000 };
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-guide-shots-'));
afterAll(() => fs.rmSync(scratch, { recursive: true, force: true }));
// A data folder of the shots' own: no cached catalogue, nothing downloaded.
const nativeEnv = { XDG_CONFIG_HOME: scratch, HOME: scratch, GOOGLE_FONTS_API_KEY: '' };

const FAMILIES = ['DejaVu Sans', 'DejaVu Sans Mono', 'DejaVu Serif', 'Liberation Sans', 'Liberation Serif', 'Noto Sans'];
const PRINTERS = [{ name: 'Office Inkjet', installed: true }, { name: 'Sticker Laser', installed: true }];
const LETTER = { id: 'letter', name: 'Letter', width_mm: 215.9, height_mm: 279.4, left: 3.2, top: 4.2, right: 3.2, bottom: 4.2, borderless: false };
const A4 = { id: 'a4', name: 'A4', width_mm: 210, height_mm: 297, left: 4, top: 4, right: 4, bottom: 4, borderless: false };
const CAPS = { printer: 'Office Inkjet', installed: true, current_paper: 'letter', resolution_dpi: 600, source: 'ipp', papers: [LETTER, A4] };
const MARGINS = { left: 3.2, top: 4.2, right: 3.2, bottom: 4.2, page_width: 215.9, page_height: 279.4 };
const OPTIONS = [
  { keyword: 'PageSize', label: 'Paper', choices: ['letter', 'a4'], default: 'letter' },
  { keyword: 'MediaType', label: 'Paper type', choices: ['Plain', 'Glossy photo', 'Sticker'], default: 'Plain' },
  { keyword: 'PrintQuality', label: 'Quality', choices: ['Draft', 'Normal', 'Best'], default: 'Normal' },
];
// The badge with its star (304.8 × 203.2 mm) fitted into Letter's printable area, as the layout answers for the printer.
const FIT = 209.5 / 304.8;
const BADGE_ON_LETTER = {
  page_width: 215.9, page_height: 279.4, printable: { x: 3.2, y: 4.2, width: 209.5, height: 271 },
  artwork: { x: 3.2, y: 4.2, width: 209.5, height: 203.2 * FIT },
  content: { x: 3.2 + 31.75 * FIT, y: 4.2 + 37.04 * FIT, width: 255.3 * FIT, height: 85.2 * FIT },
  scale: FIT, overflows: false, overflow_mm: 0, borderless: false,
};
const printing = {
  list_printers: PRINTERS, printer_capabilities: CAPS, printer_margins: MARGINS, printer_options: OPTIONS,
  page_layout: BADGE_ON_LETTER, list_cutters: [], list_serial_ports: [],
};
// A machine the user has added: a real catalogue entry with print-and-cut.
const machines = (profileId: string, label: string) =>
  JSON.stringify({ machines: [{ profileId, label, options: { units: 'mm', profile_id: profileId } }], activeId: profileId });

interface Setup {
  scale?: number;
  viewport?: { width: number; height: number };
  doc?: string;
  answers?: Record<string, unknown>;
  native?: string[];
  prefs?: Record<string, string>;
}

/** A page on its own context (for the device scale), the project loaded, Quibbo and the tour out of the way. */
async function open(setup: Setup = {}): Promise<Page> {
  const context = await (await suite.browser()).newContext({ deviceScaleFactor: setup.scale ?? 2, viewport: setup.viewport ?? VIEWPORT });
  const fake: FakeIpcConfig = {
    answers: { list_font_families: FAMILIES, list_font_faces: [], ...setup.answers },
    native: setup.native,
  };
  const page = await openWithProject({ ...suite, context, open: (s) => openPage(context, suite.url, s) },
    setup.doc ?? project(1152, 768, []), {
      prefs: { quibboHidden: 'true', tourAutoStart: 'false', ...setup.prefs }, fake, nativeEnv, viewport: setup.viewport ?? VIEWPORT,
    });
  page.setDefaultTimeout(20_000);
  page.on('close', () => void context.close().catch(() => undefined));
  // Font files the page asks the web for (the Google Fonts previews) are not fetched; a page
  // closing while one is asked for drops the answer.
  await page.route('https://fonts.gstatic.com/**', (route) => route.fulfill({ status: 404, body: '' }).catch(() => undefined));
  return page;
}

type Box = { x: number; y: number; width: number; height: number };

/** The smallest box holding every box, grown by `margin`. */
function around(boxes: Box[], margin = 0): Box {
  const x0 = Math.min(...boxes.map((b) => b.x)) - margin;
  const y0 = Math.min(...boxes.map((b) => b.y)) - margin;
  const x1 = Math.max(...boxes.map((b) => b.x + b.width)) + margin;
  const y1 = Math.max(...boxes.map((b) => b.y + b.height)) + margin;
  return { x: Math.max(0, x0), y: Math.max(0, y0), width: x1 - Math.max(0, x0), height: y1 - Math.max(0, y0) };
}

async function boxOf(subject: Locator): Promise<Box> {
  await subject.waitFor();
  return (await subject.boundingBox())!;
}

/** The screen box of a document rectangle. */
async function docBox(page: Page, x0: number, y0: number, x1: number, y1: number): Promise<Box> {
  const [ax, ay] = await artboardPoint(page, x0, y0);
  const [bx, by] = await artboardPoint(page, x1, y1);
  return { x: ax, y: ay, width: bx - ax, height: by - ay };
}

/** Two frames drawn after the last change, so the canvas shows it. */
const settled = (page: Page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

/** A PNG of the page's clip re-encoded as WebP by the page's own encoder. */
async function shoot(page: Page, clip: Box, file: string): Promise<void> {
  await settled(page);
  await page.evaluate(() => document.fonts.ready);
  const png = await page.screenshot({ clip, animations: 'disabled', caret: 'hide' });
  const webp = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    canvas.getContext('2d')!.drawImage(img, 0, 0);
    return canvas.toDataURL('image/webp', 0.86).split(',')[1];
  }, png.toString('base64'));
  fs.mkdirSync(IMAGES, { recursive: true });
  fs.writeFileSync(path.join(IMAGES, file), Buffer.from(webp, 'base64'));
}

const shootElement = async (page: Page, subject: Locator, file: string, margin = 0) =>
  shoot(page, around([await boxOf(subject)], margin), file);

async function menu(page: Page, name: string, item: string) {
  await page.getByRole('button', { name, exact: true }).click();
  await page.locator('.pm-menu-item').filter({ has: page.locator('.pm-menu-label').getByText(item, { exact: true }) }).click();
}

const setTool = (page: Page, name: string) => kv(page, `kv.store.setTool(${JSON.stringify(name)})`);
/** Runs engine calls on the open document and commits them as one step. */
const edit = (page: Page, body: string) => kv(page, `(() => { const e = kv.editor; ${body}; kv.store.bump(); })()`);
const select = (page: Page, ids: number[]) => kv(page, `kv.store.setSelection(${JSON.stringify(ids)})`);
const fit = (page: Page, x: number, y: number, scale: number) => kv(page, `kv.setView({ scale: ${scale}, tx: ${x}, ty: ${y} })`);

async function drag(page: Page, from: [number, number], to: [number, number], steps = 8) {
  await page.mouse.move(...from);
  await page.mouse.down();
  await page.mouse.move(...to, { steps });
  await page.mouse.up();
}

/** Types a word with the Text tool at a document point and waits for its real outline. */
async function typeWord(page: Page, x: number, y: number, word: string): Promise<number> {
  const before = await kv<number>(page, 'kv.editor.objectSummaries().length');
  await setTool(page, 'text');
  await page.mouse.click(...(await artboardPoint(page, x, y)));
  await page.locator('textarea.pm-text-edit').waitFor();
  await page.keyboard.type(word);
  await page.keyboard.press('Escape');
  await expect.poll(() => kv<number>(page, 'kv.editor.objectSummaries().length'), NATIVE).toBe(before + 1);
  const id = await kv<number>(page, 'Math.max(...kv.editor.objectSummaries().map((o) => o.id))');
  await expect.poll(() => kv<number>(page, `kv.editor.nodeCount(${id})`), NATIVE).toBeGreaterThan(8);
  await select(page, [id]);
  return id;
}

/** A page with one star drawn and pressed, and the floating panel its shortcut key opens. */
async function starPanel(at: [number, number], radii: [number, number], color: string, key: string, panel: string) {
  const page = await open();
  await fit(page, 40, 30, 1);
  await edit(page, `const s = e.addStar(${at[0]}, ${at[1]}, 5, ${radii[0]}, ${radii[1]}); e.setFill(s, "${color}")`);
  const id = await kv<number>(page, 'kv.editor.objectSummaries()[0].id');
  await page.mouse.click(...(await artboardPoint(page, ...at)));
  await page.keyboard.press(key);
  return { page, id, panel: page.getByRole('dialog', { name: panel }) };
}

// A sign shop's everyday artwork: a badge, a star and a plain label.
const badge = project(1152, 768, [
  [{ id: 1, name: 'Label', x: 120, y: 140, w: 320, h: 180 }],
  [{ id: 2, name: 'Panel', x: 560, y: 200, w: 260, h: 260, stroke: true }],
]);

describe('Getting started', () => {
  it('01 the Start screen, the interface and the drawing toggles', async () => {
    const context = await (await suite.browser()).newContext({ deviceScaleFactor: 2, viewport: VIEWPORT });
    const start = await openPage(context, suite.url, { prefs: { tourAutoStart: 'false', quibboHidden: 'true' } });
    await shootElement(start, start.locator('.pm-start-card'), '01-start-screen@2x.webp');
    await context.close();

    const tour = await open({ scale: 1, viewport: { width: 1600, height: 1041 }, doc: badge });
    await edit(tour, 'const s = e.addStar(980, 330, 5, 110, 48); e.setFill(s, "#f59e0b")');
    await tour.locator('.pm-canvas-area').waitFor();
    await select(tour, [2]);
    await shootElement(tour, tour.locator('.pm-app'), '01-interface-tour.webp');
    await tour.close();

    const page = await open();
    await shootElement(page, page.locator('[data-tour="toolbar-view"]'), '01-drawing-toggles-row@2x.webp', 4);
    await page.close();
  });
});

describe('Documents and files', () => {
  it('02 Document settings with its record, the sheet tab menu and guides', async () => {
    const page = await open({ doc: badge });
    await menu(page, 'File', 'Document…');
    const dialog = page.getByRole('dialog', { name: 'Document settings' });
    await shootElement(page, dialog, '02-document-settings@2x.webp');
    await shootElement(page, dialog.locator('.pm-doc-record'), '02-document-settings-record@2x.webp', 10);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Add artboard' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.pm-sheet-tab').length === 2);
    await page.locator('.pm-sheet-tab').first().click({ button: 'right' });
    const sheetMenu = page.locator('.pm-sheet-menu');
    await shoot(page, around([await boxOf(sheetMenu), await boxOf(page.locator('.pm-sheet-tab').nth(1)),
      await boxOf(page.getByRole('button', { name: 'Add artboard' }))], 20), '02-sheet-tabs-menu@2x.webp');
    await page.keyboard.press('Escape');
    await page.close();

    // Two guides pulled out of the rulers onto the badge's edges.
    const guides = await open({ doc: badge });
    await fit(guides, 40, 30, 0.8);
    const top = await boxOf(guides.locator('.pm-ruler-top'));
    const left = await boxOf(guides.locator('.pm-ruler-left'));
    await drag(guides, [top.x + 300, top.y + top.height / 2], await artboardPoint(guides, 300, 140));
    await drag(guides, [left.x + left.width / 2, left.y + 300], await artboardPoint(guides, 120, 300));
    await drag(guides, [left.x + left.width / 2, left.y + 360], await artboardPoint(guides, 820, 360));
    await expect.poll(() => kv<unknown[]>(guides, 'kv.editor.view().guides ?? []').then((g) => g.length)).toBe(3);
    await shoot(guides, around([top, left, await docBox(guides, 0, 0, 900, 600)]), '02-guides@2x.webp');
    await guides.close();
  });
});

describe('Drawing tools', () => {
  it('03 an arrow with its handles, a curve drawn with the Pen, round corners on a star', async () => {
    const page = await open();
    await fit(page, 40, 40, 1);
    await setTool(page, 'arrow');
    await drag(page, await artboardPoint(page, 120, 260), await artboardPoint(page, 560, 140));
    await expect.poll(() => kv<number>(page, 'kv.editor.objectSummaries().length')).toBe(1);
    await setTool(page, 'select');
    await select(page, [await kv<number>(page, 'kv.editor.objectSummaries()[0].id')]);
    await shoot(page, await docBox(page, 60, 60, 640, 330), '03-arrow-handles@2x.webp');
    await page.close();

    // The Pen: two corners, then a node whose handles are being pulled out.
    const pen = await open();
    await fit(pen, 40, 40, 1);
    await setTool(pen, 'pen');
    await pen.mouse.click(...(await artboardPoint(pen, 100, 300)));
    await pen.mouse.click(...(await artboardPoint(pen, 260, 120)));
    await pen.mouse.move(...(await artboardPoint(pen, 460, 320)));
    await pen.mouse.down();
    await pen.mouse.move(...(await artboardPoint(pen, 600, 300)), { steps: 8 });
    await shoot(pen, await docBox(pen, 40, 60, 700, 400), '03-pen-tool-curve@2x.webp');
    await pen.mouse.up();
    await pen.keyboard.press('Escape');
    await pen.close();

    // Round corners (C) on a star, every corner at one radius.
    const { page: star, id: starId, panel } = await starPanel([560, 260], [180, 80], '#2563eb', 'c', 'Round corners');
    await panel.getByLabel(/^Radius/).fill('0.25');
    await expect.poll(() => kv<string>(star, `kv.editor.objectRenderItem(${starId}).d`)).toMatch(/C/);
    await shoot(star, around([await docBox(star, 360, 60, 760, 450), await boxOf(panel)], 8), '03-round-corners@2x.webp');
    await star.close();
  });
});

describe('Selecting and editing', () => {
  it('04 the right-click menu, a ring array and an offset outline around a word', async () => {
    const page = await open({ doc: badge });
    await fit(page, 40, 30, 0.8);
    // Pressed near the label's right edge, so the menu opens beside it.
    await page.mouse.click(...(await artboardPoint(page, 420, 160)));
    await page.mouse.click(...(await artboardPoint(page, 420, 160)), { button: 'right' });
    const context = page.locator('.pm-context-menu');
    await shoot(page, around([await boxOf(context), await docBox(page, 100, 120, 460, 340)], 10), '04-right-click-menu@2x.webp');
    await page.keyboard.press('Escape');
    await page.close();

    // Eight stars in a ring, the Array panel still open over them.
    const { page: ring, panel } = await starPanel([520, 110], [40, 18], '#dc2626', 'a', 'Array');
    await panel.getByRole('button', { name: 'Circular ring' }).click();
    await panel.getByLabel('Count').fill('8');
    await panel.getByLabel(/^⌀/).fill('4');
    await expect.poll(() => kv<number>(ring, 'kv.editor.objectSummaries().length')).toBeGreaterThan(1);
    await shoot(ring, around([await docBox(ring, 260, 40, 800, 560), await boxOf(panel)], 8), '04-array-ring@2x.webp');
    await ring.close();

    // A word set in DejaVu Sans with an offset outline around it.
    const word = await open({ native: ['text_outline'] });
    await fit(word, 40, 40, 1);
    const id = await typeWord(word, 380, 260, 'SALE');
    const [x0, y0, x1, y1] = await kv<number[]>(word, `Array.from(kv.editor.selectionBounds([${id}]))`);
    await word.mouse.click(...(await artboardPoint(word, (x0 + x1) / 2, (y0 + y1) / 2)), { button: 'right' });
    await word.getByRole('menuitem', { name: 'Offset path…' }).click();
    const offset = word.getByRole('dialog', { name: 'Offset path' });
    await offset.getByLabel(/^Distance/).fill('0.12');
    await expect.poll(() => kv<number>(word, 'kv.editor.objectSummaries().length')).toBe(2);
    expect(id).toBeGreaterThan(0);
    await shoot(word, around([await docBox(word, 320, 220, 820, 440), await boxOf(offset)], 8), '04-offset-path@2x.webp');
    await word.close();
  });
});

describe('Objects, color and layers', () => {
  it('05 a line fill, the Color Chooser and the Objects panel', async () => {
    // A star drawn with an outline only, hatched with pen lines.
    const page = await open();
    await fit(page, 40, 30, 0.9);
    await edit(page, 'const s = e.addStar(620, 330, 5, 260, 110); e.clearFill(s); e.setStroke(s, "#1e293b", 3)');
    const starId = await kv<number>(page, 'kv.editor.objectSummaries()[0].id');
    await select(page, [starId]);
    await page.getByRole('button', { name: 'Effects' }).click();
    await page.getByRole('tab', { name: 'Fill' }).click();
    const tab = page.locator('.pm-effect-tab[aria-label="Fill"]');
    await tab.getByRole('button', { name: 'Lines', exact: true }).click();
    await expect.poll(() => kv<number>(page, `kv.editor.hatchLineCount(${starId})`)).toBeGreaterThan(3);
    await shoot(page, around([await docBox(page, 340, 50, 900, 600), await boxOf(tab)], 10), '05-line-fill@2x.webp');
    await page.close();

    const color = await open({ doc: badge });
    await select(color, [2]);
    await color.getByRole('button', { name: 'Fill color' }).click();
    await shootElement(color, color.getByRole('dialog', { name: 'Color Chooser' }), '05-color-chooser@2x.webp');
    await color.close();

    const objects = await open({ doc: badge });
    await edit(objects, 'const s = e.addStar(980, 330, 5, 110, 48); e.setFill(s, "#f59e0b"); e.setObjectName(s, "Star")');
    await select(objects, [2]);
    await shootElement(objects, objects.getByRole('region', { name: 'Objects' }), '05-objects-panel@2x.webp');
    await objects.close();
  });
});

describe('Text and fonts', () => {
  it('06 the font picker, the Google Fonts window and a word on an arc', async () => {
    const page = await open({ native: ['text_outline'] });
    await fit(page, 40, 40, 1);
    await typeWord(page, 120, 140, 'Open');
    await page.getByRole('region', { name: 'Text' }).locator('.pm-font-button').click();
    await shootElement(page, page.getByRole('listbox', { name: 'Fonts' }).locator('xpath=..'), '06-font-picker@2x.webp', 4);
    await page.keyboard.press('Escape');
    await page.close();

    // The whole catalogue built into the program, as a build without a key shows it.
    const fonts = await open({ native: ['google_fonts_available', 'google_fonts_catalog', 'list_downloaded_fonts'] });
    await menu(fonts, 'Fonts', 'Google Fonts…');
    const panel = fonts.getByRole('dialog', { name: 'Google Fonts' });
    await panel.locator('.pm-webfonts-foot').filter({ hasText: /\d+ fonts/ }).waitFor(NATIVE);
    await panel.getByRole('button', { name: 'Handwriting', exact: true }).click();
    await shootElement(fonts, panel, '06-google-fonts@2x.webp');
    await fonts.close();

    // A word set on an arc (the panel's radius of 240 px to the baseline), then the circle it curves around.
    const arc = await open({ native: ['text_outline'] });
    await fit(arc, 60, 40, 1);
    const id = await typeWord(arc, 330, 90, 'KORVANTILE');
    const text = arc.getByRole('region', { name: 'Text' });
    await text.getByRole('group', { name: 'Shape' }).getByRole('button', { name: 'Arc' }).click();
    await expect.poll(() => kv<string>(arc, `JSON.parse(kv.editor.toJson()).sheets[0].doc.layers.flatMap((l) => l.objects)
      .find((o) => o.id === ${id}).text.layout?.type ?? ''`), NATIVE).toBe('arc');
    // The curved outline has come when the word's box stops changing.
    let last = '';
    await expect.poll(async () => {
      const now = JSON.stringify(await kv<number[]>(arc, `Array.from(kv.editor.selectionBounds([${id}]))`));
      const same = now === last;
      last = now;
      return same && (JSON.parse(now) as number[])[3] - (JSON.parse(now) as number[])[1] > 120;
    }, { ...NATIVE, interval: 500 }).toBe(true);
    const [x0, y0, x1] = await kv<number[]>(arc, `Array.from(kv.editor.selectionBounds([${id}]))`);
    // The arc's centre: half-way across, the radius and the capitals' height (about 0.73 of the size) below its top.
    const [cx, cy] = [(x0 + x1) / 2, y0 + 240 + 0.73 * 96];
    await edit(arc, `const c = e.addEllipse(${cx}, ${cy}, 226, 226); e.clearFill(c); e.setStroke(c, "#64748b", 2)`);
    await select(arc, [id]);
    await shoot(arc, around([await docBox(arc, cx - 300, y0 - 30, cx + 300, cy + 260), await boxOf(text)], 8), '06-text-arc@2x.webp');
    await arc.close();
  });
});

describe('Images, vectorize and Image Path', () => {
  it('07 the Vectorize dialog tracing a two-colour emblem', async () => {
    const file = path.join(scratch, 'emblem.png');
    // A red disc with a blue bar across it on white: a logo as a customer hands it in.
    fs.writeFileSync(file, rgbaPng(240, 160, (x, y) => {
      const inDisc = (x - 120) ** 2 + (y - 80) ** 2 < 68 ** 2;
      const inBar = y > 66 && y < 94 && x > 30 && x < 210;
      return inBar ? [30, 64, 175, 255] : inDisc ? [220, 38, 38, 255] : [255, 255, 255, 255];
    }));
    const page = await open({ answers: { 'plugin:dialog|open': file },
      native: ['vectorize_image', 'image_has_transparent_background', 'read_binary_file', 'file_digest'] });
    await page.getByRole('button', { name: 'Vectorize' }).click();
    const dialog = page.getByRole('dialog', { name: 'Vectorize image' });
    await dialog.getByRole('button', { name: 'Choose image…' }).click();
    await expect.poll(() => dialog.getByTestId('trace-status').textContent(), NATIVE).toMatch(/^\d+ paths?, \d+ nodes/);
    await dialog.getByRole('img', { name: 'The traced result' }).evaluate((img: HTMLImageElement) => img.decode());
    await shootElement(page, dialog, '07-vectorize@2x.webp');
    await page.close();
  });
});

describe('Export and print', () => {
  it('08 the Favicon set, the Print dialog and printing with marks', async () => {
    const page = await open({ doc: badge, answers: printing });
    // The set is made from the selection: the star.
    await edit(page, 'const s = e.addStar(980, 330, 5, 110, 48); e.setFill(s, "#f59e0b")');
    await select(page, [await kv<number>(page, 'Math.max(...kv.editor.objectSummaries().map((o) => o.id))')]);
    await page.getByRole('button', { name: 'File', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Export', exact: true }).hover();
    await page.getByRole('menuitemradio', { name: 'Selection only' }).click();
    await page.getByRole('menuitem', { name: 'Favicon set…', exact: true }).click();
    const favicon = page.getByRole('dialog', { name: 'Favicon set' });
    await shootElement(page, favicon, '08-favicon-set@2x.webp');
    await page.keyboard.press('Escape');
    await favicon.waitFor({ state: 'detached' });

    await select(page, []);
    await page.locator('header.pm-toolbar').getByRole('button', { name: 'Print', exact: true }).click();
    const print = page.getByRole('dialog', { name: 'Print' });
    await print.getByRole('img', { name: /^Page preview/ }).waitFor(NATIVE);
    await shootElement(page, print, '08-print-dialog@2x.webp');
    await shootElement(page, print.locator('.pm-print-controls'), '08-print-options@2x.webp', 12);
    await page.keyboard.press('Escape');
    await page.close();

    // Print & Cut on a machine with a camera: the marks made by the real job code.
    const pnc = await open({ doc: project(210 * K, 297 * K, [[{ id: 1, name: 'Sticker', x: 150, y: 150, w: 420, h: 300 }]]),
      answers: printing, native: ['machine_catalog', 'registration_marks', 'plot_preview'], viewport: { width: 1280, height: 1000 },
      prefs: { machines: machines('skycut-c', 'Skycut C24') } });
    await pnc.getByRole('button', { name: 'Plot', exact: true }).click();
    const section = pnc.getByRole('region', { name: 'Print & Cut' });
    await section.getByLabel('Registration marks (print & cut)').check();
    await section.getByRole('button', { name: 'Print with marks…' }).click();
    const marks = pnc.getByRole('dialog', { name: 'Print & cut: print with marks' });
    await marks.getByRole('img', { name: 'Print preview with registration marks' }).waitFor(NATIVE);
    await shootElement(pnc, marks, '08-print-with-marks@2x.webp');
    await pnc.close();
  });
});

describe('Plotting and cutting', () => {
  it('09 the Plotter dialog, machines, the toolpath on the canvas and print-and-cut', async () => {
    const setup: Setup = { doc: badge, answers: printing, native: ['machine_catalog', 'plot_preview', 'registration_marks'],
      prefs: { machines: machines('skycut-c', 'Skycut C24') }, viewport: { width: 1280, height: 1000 } };
    const page = await open(setup);
    await page.getByRole('button', { name: 'Plot', exact: true }).click();
    const plotter = page.getByRole('dialog', { name: 'Plotter' });
    await expect.poll(() => page.getByTestId('cut-preview-counts').textContent(), NATIVE).toMatch(/draws?/);
    await shootElement(page, plotter, '09-plotter-output@2x.webp');

    const section = page.getByRole('region', { name: 'Print & Cut' });
    await section.getByLabel('Registration marks (print & cut)').check();
    await section.getByTestId('pnc-origin').filter({ hasText: 'mark' }).waitFor(NATIVE);
    await section.getByRole('button', { name: 'Print with marks…' }).scrollIntoViewIfNeeded();
    await shootElement(page, section, '09-print-and-cut@2x.webp', 8);
    await section.getByLabel('Registration marks (print & cut)').uncheck();

    await page.getByLabel('Show toolpath on artboard').check();
    await plotter.getByRole('button', { name: 'Manage machines…' }).first().click();
    await shootElement(page, page.getByRole('dialog', { name: 'Machines' }), '09-machines@2x.webp');
    await page.keyboard.press('Escape');
    await page.close();

    // The overlay shows while the dialog is open: a wide window keeps the artboard beside it.
    const canvas = await open({ ...setup, viewport: { width: 2400, height: 1000 } });
    await fit(canvas, 30, 80, 0.4);
    await canvas.getByRole('button', { name: 'Plot', exact: true }).click();
    await canvas.getByLabel('Show toolpath on artboard').check();
    await expect.poll(() => kv(canvas, 'kv.state.previewToolpath !== null'), NATIVE).toBe(true);
    await shoot(canvas, await docBox(canvas, -20, -20, 1172, 788), '09-toolpath-canvas@2x.webp');
    await canvas.close();
  });
});

describe('Preferences', () => {
  it('10 the Preferences window', async () => {
    const page = await open();
    await page.getByRole('button', { name: 'Preferences' }).click();
    await shootElement(page, page.getByRole('dialog', { name: 'Preferences' }), '10-preferences@2x.webp');
    await page.close();
  });
});

it('shows the guide at its first figure', async () => {
  const out = process.env.KV_GUIDE_VIEW;
  if (!out) return;
  const page = await open({ scale: 1 });
  await menu(page, 'Help', 'User guide…');
  const win = page.getByRole('dialog', { name: 'User guide' });
  await win.getByRole('link', { name: 'Adding your machine' }).waitFor();
  await win.getByRole('button', { name: 'Getting started' }).click();
  await page.evaluate(() => {
    const body = document.querySelector('.pm-help-body')!;
    const target = document.getElementById('pm-help-getting-started-the-start-screen')!;
    body.scrollTop += target.getBoundingClientRect().top - body.getBoundingClientRect().top - 6;
  });
  await settled(page);
  await page.screenshot({ path: out });
  await page.close();
});
