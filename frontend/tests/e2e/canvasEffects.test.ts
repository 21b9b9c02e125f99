// The effects project as a user opens it: every effect an item carries
// drawn on a DPR-2 screen, its 3-D faces once the view turns, and a
// selection change that repaints without asking the engine for new items.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { packToolpath } from '../../src/bridge/packToolpath';
import { type DrawCall, fakeAnswer, fakeCalls, kv, nativeInvoke, newContext, nextFrame, openPage, openWithProject, pageSuite, type PageSuite } from './harness';

const suite = pageSuite({ mode: 'e2e' });
const effects = fs.readFileSync(path.join(import.meta.dirname, '../../../zarvik-editor/tests/fixtures/render_effects.kv'),
  'utf8');

/** Counts the active engine's renderItems calls from now on. */
function countItemCalls(page: Page): Promise<void> {
  return page.evaluate(() => {
    const w = window as unknown as { __kv: { editor: Record<string, unknown> }; __itemCalls: number };
    const editor = w.__kv.editor;
    const own = editor.renderItemsDelta as () => unknown;
    w.__itemCalls = 0;
    editor.renderItemsDelta = () => { w.__itemCalls += 1; return own(); };
  });
}

const itemCalls = (page: Page) => page.evaluate(() => (window as unknown as { __itemCalls: number }).__itemCalls);

function shot(page: Page, name: string) {
  return page.screenshot({ path: path.join(process.env.KV_SHOT_DIR ?? os.tmpdir(), name) });
}

describe('effects project', () => {
  it('draws at twice the backing resolution on a DPR-2 screen, with its faces once the view is 3-D', async () => {
    const context = await newContext(await suite.browser(), { deviceScaleFactor: 2, viewport: { width: 1100, height: 760 } });
    const hiDpi = { open: (setup) => openPage(context, suite.url, setup) } as PageSuite;
    const page = await openWithProject(hiDpi, effects, { recordDraws: true });
    const size = await page.evaluate(() => {
      const c = document.querySelector<HTMLCanvasElement>('.pm-canvas')!;
      const r = c.getBoundingClientRect();
      return { backing: [c.width, c.height], css: [Math.round(r.width), Math.round(r.height)] };
    });
    expect(size.backing).toEqual([size.css[0] * 2, size.css[1] * 2]);

    // The tab shows before its view is fitted to the artboard (a frame then
    // leaves out the items outside it): wait for the frame of the whole.
    const fills = (frame: DrawCall[]) => frame.filter((c) => c.op === 'fill').length;
    let flat: DrawCall[] = [];
    await expect.poll(async () => fills(flat = await nextFrame(page))).toBeGreaterThan(5);
    const flatFills = fills(flat);
    // Dashes and line fills come through as the items carry them.
    expect(flat.some((c) => c.op === 'stroke' && c.dash.length > 0)).toBe(true);
    await shot(page, 'canvas-effects-dpr2.png');

    await page.evaluate(() => {
      const s = (window as unknown as { __kv: { store: { setEnable3d(b: boolean): void; setCamera(t: number, u: number): void } } })
        .__kv.store;
      s.setEnable3d(true);
      s.setCamera(35.264, -45);
    });
    const turned = await nextFrame(page);
    // Each extruded face is its own filled item.
    expect(fills(turned)).toBeGreaterThan(flatFills);
    await shot(page, 'canvas-effects-3d.png');
    await context.close();
  });

  it('a selection change repaints from the kept items; a move asks again', async () => {
    const page = await openWithProject(suite, effects, { recordDraws: true });
    await nextFrame(page);
    await countItemCalls(page);
    const first = await kv<number>(page, 'kv.editor.objectSummaries()[0].id');
    await page.evaluate((id) => (window as unknown as { __kv: { store: { setSelectedId(i: number): void } } })
      .__kv.store.setSelectedId(id), first);
    await nextFrame(page);
    expect(await kv<number[]>(page, 'kv.state.selectedIds')).toEqual([first]);
    expect(await itemCalls(page)).toBe(0);

    await page.evaluate((id) => {
      const k = (window as unknown as { __kv: { editor: { translateObject(i: number, x: number, y: number): void };
        store: { refresh(): void } } }).__kv;
      k.editor.translateObject(id, 5, 0);
      k.store.refresh();
    }, first);
    await nextFrame(page);
    expect(await itemCalls(page)).toBeGreaterThan(0);
    await page.close();
  });
});

// Three outlines: a cut and two pen colours, so a prompted job changes tool twice.
const rgb = (r: number, g: number, b: number) => ({ r, g, b, a: 255 });
const outline = (id: number, x: number, stroke: ReturnType<typeof rgb>, role?: string) => ({
  id, name: `R${id}`, transform: [1, 0, 0, 1, x, 100], geometry: { type: 'primitive', kind: 'rect', width: 80, height: 60 },
  style: { fill: null, stroke: { color: stroke, width: 2 } }, ...(role ? { plot: { role } } : {}),
});
const threeTools = JSON.stringify({ korvantile: 2, active: 0, sheets: [{ name: 'Artboard 1', doc: {
  width: 960, height: 960, background: rgb(255, 255, 255), next_id: 11,
  layers: [{ id: 10, name: 'L', is_group: false, objects: [outline(1, 100, rgb(0, 0, 0)),
    outline(2, 300, rgb(255, 0, 0), 'draw'), outline(3, 500, rgb(0, 0, 255), 'draw')] }] } }] });

async function realAnswer(cmd: string, args: Record<string, unknown>): Promise<unknown> {
  const r = await nativeInvoke(cmd, JSON.stringify(args));
  if (!r.ok) throw new Error(`${cmd}: ${r.value}`);
  return r.value;
}

describe('overlays from the native answers', () => {
  it('the toolpath: draws and cuts in their colours, two tool changes at one park as one marker; a degenerate page draws nothing', async () => {
    const page = await openWithProject(suite, threeTools, { recordDraws: true });
    const packed = await realAnswer('plot_preview', { docJson: threeTools, options: { units: 'mm', scale: 25.4 / 96,
      prompt_tool_change: true }, only: null, packed: true }) as number[];
    const show = (bytes: number[]) => page.evaluate((b) => {
      const kv = (window as unknown as { __kv: { store: { setPreviewToolpath(v: unknown): void };
        toolpath: { read(bytes: Uint8Array): unknown } } }).__kv;
      kv.store.setPreviewToolpath(kv.toolpath.read(Uint8Array.from(b)));
    }, bytes);
    await show(packed);
    const frame = await nextFrame(page);
    const strokes = (colour: string) => frame.filter((c) => c.op === 'stroke' && c.stroke === colour);
    expect(strokes('#3b82f6').map((c) => c.width)).toEqual([1.5, 1.5]);
    expect(strokes('#22c55e').map((c) => c.width)).toEqual([1.5]);
    expect(strokes('#f59e0b')).toHaveLength(1);
    const labels = frame.filter((c) => c.op === 'fillText' && c.fill === '#f59e0b').map((c) => String(c.args[0]));
    expect(labels.map((l) => l.slice(0, 3))).toEqual(['2. ', '3. ']);

    const record = await realAnswer('plot_preview', { docJson: threeTools, options: { units: 'mm', scale: 25.4 / 96,
      prompt_tool_change: true }, only: null });
    const flat = packToolpath({ ...(record as Parameters<typeof packToolpath>[0]), page: [[0, 0], [0, 0], [0, 0], [0, 0]] });
    await show(Array.from(flat));
    const none = await nextFrame(page);
    expect(none.filter((c) => c.op === 'stroke' && ['#3b82f6', '#22c55e', '#f59e0b', '#2f7bff'].includes(c.stroke))).toEqual([]);
    await page.close();
  });

  it('registration marks from the real answer, dashed frame [5, 4]; an answer released after a newer request is dropped', async () => {
    const page = await openWithProject(suite, threeTools, { recordDraws: true, fake: { hold: ['registration_marks'] } });
    const setMarks = (offset: number) => page.evaluate((o) => {
      const store = (window as unknown as { __kv: { store: { regMarks: object; setRegMarks(r: object): void } } }).__kv.store;
      store.setRegMarks({ ...store.regMarks, enabled: true, offset: o });
    }, offset);
    type Held = { id: number; cmd: string; args?: Record<string, unknown> };
    const pending = () => page.evaluate(() => (window as unknown as { __KV_FAKE__: { pending(): Held[] } }).__KV_FAKE__.pending());
    const settle = (id: number, value: unknown) => page.evaluate(([i, v]) =>
      (window as unknown as { __KV_FAKE__: { settle(id: number, ok: boolean, v: unknown): boolean } }).__KV_FAKE__
        .settle(i as number, true, v), [id, value] as const);
    const overlay = () => kv<unknown>(page, 'kv.state.regMarkOverlay');

    await setMarks(10);
    await expect.poll(async () => (await pending()).length).toBe(1);
    await setMarks(20);
    const [first] = await pending();
    const early = await realAnswer('registration_marks', first.args!);
    await settle(first.id, early);
    // The first answer came after the second request: it is dropped, and the second is asked now.
    await expect.poll(async () => (await pending()).length).toBe(1);
    expect(await overlay()).toBeNull();
    const [second] = await pending();
    expect((second.args!.options as { offset: number }).offset).toBe(20);
    const late = await realAnswer('registration_marks', second.args!);
    await settle(second.id, late);
    await expect.poll(overlay).toEqual(late);

    const frame = await nextFrame(page);
    expect(frame.filter((c) => c.op === 'strokeRect' && c.dash.join() === '5,4')).toHaveLength(1);
    const marks = (late as { marks: unknown[] }).marks;
    expect(marks.length).toBeGreaterThan(0);
    expect(frame.filter((c) => c.op === 'stroke' && c.stroke === '#111827')).toHaveLength(marks.length);
    await page.close();
  });
});

describe('printer margins overlay', () => {
  it('draws the printable area inset by the margins answer, dashed [6, 4]; switched off or a null answer draws none', async () => {
    const margins = { left: 3.2, top: 4.2, right: 3.2, bottom: 12.7 };
    const page = await openWithProject(suite, threeTools, { recordDraws: true,
      fake: { answers: { list_printers: [{ name: 'Office', installed: true, default: true }], printer_margins: margins } } });
    const dashed = async () => (await nextFrame(page)).filter((c) => c.op === 'strokeRect' && c.dash.join() === '6,4')
      .map((c) => (c.args as number[]).map((v) => Math.round(v * 10) / 10));
    await expect.poll(() => kv<unknown>(page, 'kv.state.printerMargins')).toEqual(margins);
    const v = await kv<{ scale: number; tx: number; ty: number }>(page, 'kv.view');
    const mm = 96 / 25.4;
    const x0 = 3.2 * mm * v.scale + v.tx, y0 = 4.2 * mm * v.scale + v.ty;
    const x1 = (960 - 3.2 * mm) * v.scale + v.tx, y1 = (960 - 12.7 * mm) * v.scale + v.ty;
    expect(await dashed()).toEqual([[x0, y0, x1 - x0, y1 - y0].map((n) => Math.round(n * 10) / 10)]);

    await page.evaluate(() => (window as unknown as { __kv: { store: { setShowMargins(b: boolean): void } } })
      .__kv.store.setShowMargins(false));
    await expect.poll(dashed).toEqual([]);
    // Switched on again, the margins are asked again; a null answer draws nothing.
    await fakeAnswer(page, 'printer_margins', null);
    const asked = (await fakeCalls(page, 'printer_margins')).length;
    await page.evaluate(() => (window as unknown as { __kv: { store: { setShowMargins(b: boolean): void } } })
      .__kv.store.setShowMargins(true));
    await expect.poll(async () => (await fakeCalls(page, 'printer_margins')).length).toBe(asked + 1);
    await expect.poll(() => kv<unknown>(page, 'kv.state.printerMargins')).toBeNull();
    expect(await dashed()).toEqual([]);
    await page.close();
  });
});
