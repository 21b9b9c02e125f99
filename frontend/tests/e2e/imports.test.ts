// Opening drawings of other programs from the Start screen's "Open…", read by
// the real engine: DXF and SVG as text, PDF as bytes, and the engine's
// sentence in the error line when a file cannot be read.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { artboardPoint, fakeAnswer, kv, openWithProject, pageSuite } from './harness';

const suite = pageSuite({ mode: 'e2e' });
const IMPORT_FIXTURES = path.join(import.meta.dirname, '../../../zarvik-editor/tests/fixtures/import');
const fixtureBytes = (name: string) => Array.from(fs.readFileSync(path.join(IMPORT_FIXTURES, name)));

const LINE_DXF = ['0', 'SECTION', '2', 'ENTITIES', '0', 'LINE', '8', '0', '10', '0', '20', '0', '11', '10', '21', '5',
  '0', 'ENDSEC', '0', 'EOF', ''].join('\n');

const sheetTabs = (page: Page) => page.locator('.pm-sheet-tab').allTextContents();
const projectTabs = (page: Page) => page.locator('.pm-project-tab').count();

async function startScreen(): Promise<Page> {
  const page = await suite.open({ prefs: { tourAutoStart: 'false', fitArtboardToSvg: 'true' },
    viewport: { width: 1280, height: 860 } });
  await page.waitForSelector('.pm-start');
  await page.waitForFunction(() => (window as unknown as { __kv?: unknown }).__kv !== undefined);
  return page;
}

/** Answers the Start screen's dialog with `file` and its reader with `content`, then presses "Open…". */
async function openFromStart(page: Page, file: string, content: string | number[]) {
  await fakeAnswer(page, 'plugin:dialog|open', file);
  await fakeAnswer(page, typeof content === 'string' ? 'read_text_file' : 'read_binary_file', content);
  await page.locator('.pm-start').getByRole('button', { name: 'Open…' }).click();
}

async function canvasPixel(page: Page, x: number, y: number): Promise<number[]> {
  const [px, py] = await artboardPoint(page, x, y);
  const box = (await page.locator('.pm-canvas-container').boundingBox())!;
  return page.evaluate(([cx, cy]) => {
    const c = document.querySelector('canvas.pm-canvas') as HTMLCanvasElement;
    const scale = c.width / c.getBoundingClientRect().width;
    return Array.from(c.getContext('2d')!.getImageData(Math.round(cx * scale), Math.round(cy * scale), 1, 1).data);
  }, [px - box.x, py - box.y]);
}

// A 300 x 150 artboard in light blue with three red squares.
const LIGHT_BLUE = JSON.stringify({
  korvantile: 2, active: 0,
  sheets: [{ name: 'Artboard 1', doc: {
    width: 300, height: 150, background: { r: 173, g: 216, b: 230, a: 255 }, next_id: 5,
    layers: [{ id: 4, name: 'Group', is_group: true, objects: [1, 2, 3].map((id) => ({
      id, name: `Rect ${id}`, transform: [1, 0, 0, 1, 20 + 40 * (id - 1), 20],
      geometry: { type: 'primitive', kind: 'rect', width: 30, height: 30 },
      style: { fill: { color: { r: 220, g: 38, b: 38, a: 255 } } },
    })) }],
  } }],
});

/** The light-blue project as the engine writes it in SVG. */
async function roundTripSvg(): Promise<string> {
  const page = await openWithProject(suite, LIGHT_BLUE);
  const svg = await kv<string>(page, 'kv.editor.toSvg([])');
  await page.close();
  return svg;
}

describe('opening from the Start screen', () => {
  it('a DXF opens as the one tab with one artboard', async () => {
    const page = await startScreen();
    await openFromStart(page, '/w/line.dxf', LINE_DXF);
    await page.waitForSelector('.pm-start', { state: 'detached' });
    expect(await projectTabs(page)).toBe(1);
    expect(await sheetTabs(page)).toEqual(['Artboard 1']);
    const [w, h, count] = await kv<number[]>(page,
      '[kv.editor.width, kv.editor.height, JSON.parse(kv.editor.toJson()).sheets[0].doc.layers.length]');
    expect([w, h, count]).toEqual([10, 5, 1]);
    await page.close();
  });

  it('a two-page PDF opens with a sheet tab per page', async () => {
    const page = await startScreen();
    await openFromStart(page, '/w/two pages.pdf', fixtureBytes('two_pages.pdf'));
    await page.waitForSelector('.pm-start', { state: 'detached' });
    expect(await projectTabs(page)).toBe(1);
    expect(await sheetTabs(page)).toEqual(['Artboard 1', 'Artboard 2']);
    await page.screenshot({ path: '/tmp/imports-two-pages.png' });
    await page.close();
  });

  it('the engine\'s SVG opens at its size and paints the artboard in its own background', async () => {
    const svg = await roundTripSvg();
    const page = await startScreen();
    await openFromStart(page, '/w/round trip.svg', svg);
    await page.waitForSelector('.pm-start', { state: 'detached' });
    const [w, h, background] = await kv<[number, number, string]>(page,
      '[kv.editor.width, kv.editor.height, kv.editor.background()]');
    expect([w, h, background]).toEqual([300, 150, '#add8e6']);
    const objects = await kv<{ geometry: { type: string } }[]>(page,
      'JSON.parse(kv.editor.toJson()).sheets[0].doc.layers.flatMap((l) => l.objects)');
    expect(objects.length).toBe(3);
    await kv(page, 'kv.redraw()');
    await page.screenshot({ path: '/tmp/imports-svg.png' });
    // Inside the artboard near all four corners it is light blue; just above
    // and below it (a square artboard would reach there) it is not.
    const blue = [173, 216, 230, 255];
    for (const [x, y] of [[5, 5], [295, 5], [5, 145], [295, 145], [150, 100]]) {
      expect(await canvasPixel(page, x, y), `${x},${y}`).toEqual(blue);
    }
    for (const [x, y] of [[150, -10], [150, 160]]) {
      expect(await canvasPixel(page, x, y), `${x},${y}`).not.toEqual(blue);
    }
    expect(await canvasPixel(page, 25, 25)).toEqual([220, 38, 38, 255]);
    await page.close();
  });

  // What the drawing does not show comes in hidden: listed with its eye
  // closed, not painted, and shown again with one click.
  it('an SVG\'s hidden shapes open as hidden objects', async () => {
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="300" height="150">'
      + '<rect x="20" y="20" width="30" height="30" fill="#dc2626"/>'
      + '<rect x="100" y="20" width="30" height="30" fill="#16a34a" visibility="hidden"/>'
      + '<g display="none"><rect x="200" y="20" width="30" height="30" fill="#2563eb"/></g></svg>';
    const page = await startScreen();
    await openFromStart(page, '/w/hidden.svg', svg);
    await page.waitForSelector('.pm-start', { state: 'detached' });
    const panel = page.locator('.pm-objects');
    await panel.getByRole('button', { name: 'Show', exact: true }).nth(1).waitFor();
    expect(await panel.getByRole('button', { name: 'Show', exact: true }).count()).toBe(2);
    expect(await panel.getByRole('button', { name: 'Hide', exact: true }).count()).toBe(1);
    await kv(page, 'kv.redraw()');
    await page.screenshot({ path: '/tmp/imports-svg-hidden.png' });
    const white = [255, 255, 255, 255];
    expect(await canvasPixel(page, 25, 25)).toEqual([220, 38, 38, 255]);
    expect(await canvasPixel(page, 105, 25)).toEqual(white);
    expect(await canvasPixel(page, 205, 25)).toEqual(white);
    await panel.getByRole('button', { name: 'Show', exact: true }).first().click();
    await panel.getByRole('button', { name: 'Show', exact: true }).nth(1).waitFor({ state: 'detached' });
    await kv(page, 'kv.redraw()');
    const shown = [await canvasPixel(page, 105, 25), await canvasPixel(page, 205, 25)];
    expect(shown.filter((px) => px.join() !== white.join()).length).toBe(1);
    await page.close();
  });

  it.each([
    ['PDF', '/w/round trip.pdf', 'Array.from(kv.editor.toPdf([]))'],
    ['EPS', '/w/round trip.eps', 'Array.from(new TextEncoder().encode(kv.editor.toEps([])))'],
  ])('the engine\'s %s opens with the drawing\'s squares and no object for its background', async (kind, file, write) => {
    const writer = await openWithProject(suite, LIGHT_BLUE);
    const bytes = await kv<number[]>(writer, write);
    await writer.close();
    const page = await startScreen();
    await openFromStart(page, file, bytes);
    await page.waitForSelector('.pm-start', { state: 'detached' });
    const [w, h, fills] = await kv<[number, number, string[]]>(page, `[kv.editor.width, kv.editor.height,
      JSON.parse(kv.editor.toJson()).sheets[0].doc.layers.flatMap((l) => l.objects)
        .map((o) => o.style.fill ? [o.style.fill.color.r, o.style.fill.color.g, o.style.fill.color.b].join(' ') : 'none')]`);
    expect([Math.round(w), Math.round(h)]).toEqual([300, 150]);
    expect(fills).toEqual(['220 38 38', '220 38 38', '220 38 38']);
    await kv(page, 'kv.redraw()');
    await page.screenshot({ path: `/tmp/imports-round-trip-${kind.toLowerCase()}.png` });
    expect(await canvasPixel(page, 25, 25)).toEqual([220, 38, 38, 255]);
    await page.close();
  });

  it('an EPS that fills a path inside gsave and then strokes it opens with the fill and the outline', async () => {
    const page = await startScreen();
    await openFromStart(page, '/w/triangle.eps', fixtureBytes('eps-gsave-fill-stroke.ps'));
    await page.waitForSelector('.pm-start', { state: 'detached' });
    const styles = await kv<string[]>(page, `JSON.parse(kv.editor.toJson()).sheets[0].doc.layers
      .flatMap((l) => l.objects).map((o) => (o.style.fill ? 'fill ' + o.style.fill.color.r : '')
        + (o.style.stroke ? 'stroke ' + o.style.stroke.color.r : ''))`);
    expect(styles).toEqual(['fill 128', 'stroke 0']);
    await kv(page, 'kv.redraw()');
    await page.screenshot({ path: '/tmp/imports-gsave-fill-stroke.png' });
    await page.close();
  });

  it('a PDF whose crop box reaches past its page opens at the page\'s size', async () => {
    const page = await startScreen();
    await openFromStart(page, '/w/cropped.pdf', fixtureBytes('pdf-cropbox-outside-mediabox.pdf'));
    await page.waitForSelector('.pm-start', { state: 'detached' });
    const size = await kv<number[]>(page, '[kv.editor.width, kv.editor.height]');
    expect(size.map((v) => Math.round(v * 10) / 10)).toEqual([266.7, 133.3]);
    await page.close();
  });

  it.each([
    ['a text file named .dxf', '/w/notes.dxf', 'shopping list', 'Not a readable DXF file.'],
    ['a PDF of text only', '/w/letter.pdf', fixtureBytes('text_only.pdf'),
      'No vector artwork was found in the PDF. Text and images are not imported.'],
    ['an EPS that only moves the current point', '/w/moves.eps',
      Array.from(new TextEncoder().encode('%!PS\n%%BoundingBox: 0 0 72 72\n0 0 moveto 5 5 moveto stroke\n')),
      'No vector artwork was found in the EPS file. Text and images are not imported.'],
  ])('%s stays on the Start screen with the engine\'s sentence', async (_, file, content, sentence) => {
    const page = await startScreen();
    const before = await kv<string>(page, 'kv.editor.toJson()');
    await openFromStart(page, file, content);
    await page.locator('.pm-start .pm-error-line').waitFor();
    expect(await page.locator('.pm-start .pm-error-line').textContent()).toBe(sentence);
    expect(await kv<string>(page, 'kv.editor.toJson()')).toBe(before);
    expect(await projectTabs(page)).toBe(1);
    await page.screenshot({ path: `/tmp/imports-refused-${path.extname(file).slice(1)}.png` });
    await page.close();
  });
});

/** Chooses File → `item`, or File → Import → `item` when `sub` is given. */
async function fileMenu(page: Page, item: string, sub?: string) {
  await page.getByRole('button', { name: 'File', exact: true }).click();
  const entry = (label: string) =>
    page.locator('.pm-menu-item').filter({ has: page.locator('.pm-menu-label').getByText(label, { exact: true }) });
  if (sub) await entry(sub).hover();
  await entry(item).click();
}

const objectCount = (page: Page) => kv<number>(page, 'kv.editor.objectsInRect(-1e9, -1e9, 1e9, 1e9, false).length');

describe('File → Import', () => {
  // A halftone's worth of small squares, one object each: the import comes in
  // whole, is saved as a project file and opens again with every square.
  it('SVG… of 99,856 squares imports whole, saves, and opens again', async () => {
    const page = await openWithProject(suite, LIGHT_BLUE);
    const side = 316;
    // Made in the page: six megabytes need not cross from the test.
    await page.evaluate((n) => {
      const rects: string[] = [];
      for (let y = 0; y < n; y++)
        for (let x = 0; x < n; x++) rects.push(`<rect x="${x * 2}" y="${y * 2}" width="1.5" height="1.5" fill="#1f4e8c"/>`);
      const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${n * 2}mm" height="${n * 2}mm" viewBox="0 0 ${n * 2} ${n * 2}">${rects.join('\n')}</svg>`;
      const fake = (window as unknown as { __KV_FAKE__: { setAnswer(c: string, v: unknown): void } }).__KV_FAKE__;
      fake.setAnswer('plugin:dialog|open', '/w/squares.svg');
      fake.setAnswer('read_text_file', svg);
    }, side);
    await fileMenu(page, 'SVG…', 'Import');
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2, undefined, { timeout: 240_000 });
    expect(await objectCount(page)).toBe(side * side);
    expect(await page.getByRole('dialog', { name: /^Opened/ }).count()).toBe(0);
    await page.screenshot({ path: '/tmp/imports-squares.png' });

    await fakeAnswer(page, 'plugin:dialog|save', '/w/squares.kv');
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => (window as unknown as { __KV_FAKE__: { calls(c: string): unknown[] } })
      .__KV_FAKE__.calls('write_text_file').length === 1, undefined, { timeout: 120_000 });
    // The file is the project as written by the engine, indented; it opens
    // again as a third tab with every square.
    expect(await page.evaluate(() => {
      const fake = (window as unknown as { __KV_FAKE__: {
        calls(c: string): { args: { path: string; contents: string } }[]; setAnswer(c: string, v: unknown): void } }).__KV_FAKE__;
      const [{ args: { path: written, contents } }] = fake.calls('write_text_file');
      fake.setAnswer('plugin:dialog|open', written);
      fake.setAnswer('read_text_file', contents);
      return [written, contents.startsWith('{\n  "korvantile": 2,\n')];
    })).toEqual(['/w/squares.kv', true]);
    await fileMenu(page, 'Open…');
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 3, undefined, { timeout: 240_000 });
    expect(await objectCount(page)).toBe(side * side);
    await page.close();
  }, 600_000);


  it('DXF… opens the drawing in a new tab beside the project', async () => {
    const page = await openWithProject(suite, LIGHT_BLUE);
    await fakeAnswer(page, 'plugin:dialog|open', '/w/line.dxf');
    await fakeAnswer(page, 'read_text_file', LINE_DXF);
    await fileMenu(page, 'DXF…', 'Import');
    await page.waitForFunction(() => document.querySelectorAll('.pm-project-tab').length === 2);
    expect(await kv(page, '[kv.state.activeProject, kv.editor.width, kv.editor.height]')).toEqual([1, 10, 5]);
    expect(await sheetTabs(page)).toEqual(['Artboard 1']);
    await page.close();
  });

  // A block that places itself: the reader stops at its nesting bound, keeps
  // the lines it placed and the user is told the file came in only in part.
  // A line one block deeper than the reader goes is all another file draws:
  // it opens empty, with the same sentence.
  const selfInsert = ['0', 'SECTION', '2', 'BLOCKS', '0', 'BLOCK', '2', 'SELF', '10', '0', '20', '0',
    '0', 'LINE', '10', '0', '20', '0', '11', '1', '21', '0', '0', 'INSERT', '2', 'SELF', '10', '1', '20', '0',
    '0', 'ENDBLK', '0', 'ENDSEC', '0', 'SECTION', '2', 'ENTITIES', '0', 'INSERT', '2', 'SELF', '10', '0', '20', '0',
    '0', 'ENDSEC', '0', 'EOF', ''].join('\n');
  const block = (i: number) => ['0', 'BLOCK', '2', `B${i}`, '10', '0', '20', '0',
    ...(i === 0 ? ['0', 'LINE', '10', '0', '20', '0', '11', '5', '21', '5'] : ['0', 'INSERT', '2', `B${i - 1}`, '10', '0', '20', '0']),
    '0', 'ENDBLK'];
  const tooDeep = ['0', 'SECTION', '2', 'BLOCKS', ...Array.from({ length: 17 }, (_, i) => block(i)).flat(), '0', 'ENDSEC',
    '0', 'SECTION', '2', 'ENTITIES', '0', 'INSERT', '2', 'B16', '10', '0', '20', '0', '0', 'ENDSEC', '0', 'EOF', ''].join('\n');
  it.each([
    ['a block that places itself', selfInsert, true],
    ['a line one block deeper than the reader goes', tooDeep, false],
  ])('a DXF cut short by the reader opens with the sentence that says so: %s', async (_what, text, drawn) => {
    const page = await openWithProject(suite, LIGHT_BLUE);
    await fakeAnswer(page, 'plugin:dialog|open', '/w/nested.dxf');
    await fakeAnswer(page, 'read_text_file', text);
    await fileMenu(page, 'DXF…', 'Import');
    // The note, named by its heading: on a busy machine the progress dialog
    // ("Importing …") shows first and closes when the import ends.
    const note = page.getByRole('dialog', { name: 'Opened \u201cnested.dxf\u201d' });
    await note.waitFor();
    expect(await note.locator('.pm-dialog-text').textContent()).toBe('The file was imported only in part: it holds more '
      + 'than the importer reads in one go, so some artwork is missing (simplify or split the file and import it again).');
    expect(await projectTabs(page)).toBe(2);
    const layers = await kv<number>(page, 'JSON.parse(kv.editor.toJson()).sheets[0].doc.layers.length');
    if (drawn) expect(layers).toBeGreaterThan(0);
    else expect(layers).toBe(0);
    await note.getByRole('button', { name: 'Close' }).click();
    await note.waitFor({ state: 'detached' });
    await page.close();
  });
});
