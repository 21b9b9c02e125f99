// The Plotter dialog as a user meets it: machines added and chosen, options
// built for the native commands, export, and the send loop with its prompt,
// over the fake bridge's scripted answers.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { decodeImage, pixel } from './decode';
import { fakeCalls, fakeLog, nativeInvoke, nextFrame, openWithProject, pageSuite } from './harness';
import { readPackedToolpath } from '../../src/bridge/packedToolpath';
import { packToolpath } from '../../src/bridge/packToolpath';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };
const doc = project(960, 960, [[{ id: 1, x: 100, y: 100, w: 200, h: 100 }]]);

const catalog = [
  { id: 'skycut-c', brand: 'Skycut', model: 'C', language_kind: 'hpgl', verification: { status: 'confirmed', note: '' },
    capabilities: { heads: ['Blade'], print_and_cut: { camera: true } }, defaults: { rotate: 'cw90' },
    transport: { preferred: 'wifi', port: 8080 }, limits: { force: { min: 10, max: 500 }, speed: null } },
  { id: 'generic-hpgl', brand: 'Generic', model: 'HPGL cutter', language_kind: 'hpgl',
    verification: { status: 'unverified', note: 'Tune it' }, capabilities: { heads: [], print_and_cut: null }, defaults: {} },
  { id: 'generic-gcode', brand: 'Generic', model: 'G-code plotter', language_kind: 'gcode',
    verification: { status: 'unverified', note: '' }, capabilities: { heads: [], print_and_cut: null }, defaults: {} },
  { id: 'acme-one', brand: 'Acme', model: 'One', language_kind: 'hpgl', verification: { status: 'confirmed' },
    capabilities: { heads: ['Blade'], print_and_cut: null }, defaults: {} },
];

const toolpath = {
  page: [[0, 0], [254, 0], [254, 254], [0, 254]],
  tools: [{ label: 'Blade', color: null, head: null, objects: ['Rect 1'] }, { label: 'Pen', color: '#ff0000', head: null, objects: ['Rect 1'] }],
  segments: [
    { pen: 'up', points: [[0, 0], [26, 26]], tool_change: null },
    { pen: 'down', points: [[26, 26], [79, 26], [79, 52], [26, 52], [26, 26]], tool_change: null },
    { pen: 'up', points: [[26, 26], [200, 10]], tool_change: { label: 'Pen', color: '#ff0000', head: null, objects: ['Rect 1'] } },
    { pen: 'down', points: [[26, 26], [79, 52]], tool_change: null },
  ],
};
const threeChunks = { format: 'hpgl', cancel: 'PU;SP0;', chunks: [
  { text: 'IN;PD;', next_tool: { label: 'Pen', color: '#ff0000', objects: ['Rect 1'] } },
  { text: 'SP2;', next_tool: { label: 'Blade', color: null } }, { text: 'PU;' }] };

function storedMachines(extra: Record<string, unknown> = {}) {
  return JSON.stringify({ machines: [{ profileId: 'skycut-c', label: 'Skycut C',
    options: { units: 'mm', scale: 1, rotate: 'cw90', profile_id: 'skycut-c' }, transport: 'wifi', wifiHost: '127.0.0.1', ...extra }],
  activeId: 'skycut-c' });
}

async function openPlotter(setup: { prefs?: Record<string, string>; answers?: Record<string, unknown>;
  failures?: Record<string, unknown>; hold?: string[]; recordDraws?: boolean } = {}): Promise<Page> {
  const page = await openWithProject(suite, doc, {
    viewport: VIEWPORT, prefs: setup.prefs, recordDraws: setup.recordDraws,
    fake: { answers: { machine_catalog: catalog, list_cutters: [], list_serial_ports: [], list_printers: [],
      plot_preview: toolpath, ...setup.answers }, failures: setup.failures, hold: setup.hold },
  });
  await page.getByRole('button', { name: 'Plot', exact: true }).click();
  await page.getByRole('dialog', { name: 'Plotter' }).waitFor();
  return page;
}

const calls = async (page: Page, cmd: string) =>
  (await fakeLog(page)).filter((e) => e.type === 'call' && e.cmd === cmd).map((e) => e.args!);
const stored = (page: Page) => page.evaluate(() => localStorage.getItem('pelmorastix.machines'));

describe('machines', () => {
  it('brands sort with Generic last, a search lists matching models, adding keeps the machine', async () => {
    const page = await openPlotter();
    await expect(page.getByLabel('Machine', { exact: true }).textContent()).resolves.toBe('No machines added');
    await page.getByRole('button', { name: 'Manage machines…' }).first().click();
    const dialog = page.getByRole('dialog', { name: 'Machines' });
    const brands = await dialog.locator('[data-brand]').evaluateAll((els) => els.map((e) => e.textContent));
    expect(brands).toEqual(['Acme1 model›', 'Skycut1 model›', 'Generic2 models›']);
    await dialog.getByRole('searchbox').fill('zz');
    await expect(dialog.getByText('Nothing matches “zz”.').count()).resolves.toBe(1);
    await dialog.getByRole('searchbox').fill('cutter');
    expect(await dialog.locator('[data-machine]').count()).toBe(1);
    await dialog.getByRole('searchbox').fill('');
    await dialog.locator('[data-brand="Skycut"]').click();
    await dialog.locator('[data-machine="skycut-c"]').getByRole('button', { name: 'Add' }).click();
    await page.screenshot({ path: path.join(shotDir(), 'machines-dialog.png') });
    await dialog.getByRole('button', { name: 'Done' }).click();
    const list = JSON.parse((await stored(page))!);
    expect(list.activeId).toBe('skycut-c');
    expect(list.machines[0].options).toMatchObject({ rotate: 'cw90', profile_id: 'skycut-c' });
    await page.close();
  });
});

describe('options and export', () => {
  it('the preview and the export take the built options; a cancelled export writes nothing', async () => {
    const page = await openPlotter({ prefs: { machines: storedMachines() },
      answers: { generate_hpgl: 'IN;PU;', 'plugin:dialog|save': null } });
    const preview = (await calls(page, 'plot_preview'))[0];
    expect(preview.options).toMatchObject({ blade_offset: 0, overcut: 0, tool_offsets: [], rotate: 'cw90' });
    expect((preview.options as { scale: number }).scale).toBeCloseTo(25.4 / 96, 12);
    await page.getByRole('button', { name: 'Export .plt…' }).click();
    await page.getByRole('button', { name: 'Export .plt…' }).waitFor();
    expect(await calls(page, 'generate_hpgl')).toHaveLength(1);
    expect(await calls(page, 'write_text_file')).toHaveLength(0);
    await page.close();
  });

  it('the Cut preview counts the answer and lists the tool sequence with prompting on', async () => {
    const page = await openPlotter({ prefs: { machines: storedMachines() } });
    await expect(page.getByTestId('cut-preview-counts').textContent()).resolves.toBe('2 draws · 2 travels');
    await page.getByLabel('Prompt for tool change').check();
    await page.getByTestId('tool-sequence').waitFor();
    const seq = await page.getByTestId('tool-sequence').textContent();
    expect(seq).toContain('Load Blade: Rect 1 before pressing Cut.');
    expect(seq).toContain('The job pauses with the head clear of the work before each change.');
    expect(await page.locator('[data-kind="park-label"]').textContent()).toBe('2. Pen: Rect 1');
    await page.screenshot({ path: path.join(shotDir(), 'plotter-dialog.png') });
    await page.close();
  });

  it('an edit asks once for the preview the Cut preview and the overlay share; answers ask for nothing more', async () => {
    const page = await openPlotter({ prefs: { machines: storedMachines() }, recordDraws: true });
    await expect.poll(() => page.getByTestId('cut-preview-counts').textContent()).toBe('2 draws · 2 travels');
    await page.getByLabel('Show toolpath on artboard').check();
    const overlay = async () => (await nextFrame(page)).filter((c) => c.op === 'stroke' && c.stroke === '#22c55e').length;
    await expect.poll(overlay).toBe(2);
    const frames = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const previews = async () => (await calls(page, 'plot_preview')).length;
    // One for the Cut preview on opening, one for the overlay once ticked.
    await frames();
    expect(await previews()).toBe(2);
    await page.evaluate(() => {
      const kv = (window as unknown as { __kv: { editor: { addRect(x: number, y: number, w: number, h: number): number };
        store: { bump(): void } } }).__kv;
      kv.editor.addRect(10, 10, 20, 20);
      kv.store.bump();
    });
    await expect.poll(previews).toBe(3);
    await frames();
    expect(await previews()).toBe(3);
    await page.close();
  });

  // What a person sees: the page's pixels. The draws (#22c55e) lie inside
  // the preview's frame, above "Cut mode", at the artboard's scale.
  it('the Cut preview draws its lines inside its frame at the artboard scale', async () => {
    const page = await openPlotter({ prefs: { machines: storedMachines({
      options: { units: 'mm', scale: 1, rotate: 'none', profile_id: 'skycut-c' } }) } });
    await expect.poll(() => page.getByTestId('cut-preview-counts').textContent()).toBe('2 draws · 2 travels');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const frame = (await page.locator('.pm-cut-preview-frame').boundingBox())!;
    const mode = (await page.getByLabel('Cut mode').boundingBox())!;
    const shot = decodeImage(await page.screenshot(), 'png');
    await page.screenshot({ path: path.join(shotDir(), 'cut-preview-frame.png') });
    const scale = shot.width / VIEWPORT.width;
    const box = (hit: (p: number[]) => boolean) => {
      let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
      for (let y = 0; y < shot.height; y++) for (let x = 0; x < shot.width; x++) {
        if (!hit(pixel(shot, x, y))) continue;
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x + 1); y1 = Math.max(y1, y + 1);
      }
      return { x0: x0 / scale, y0: y0 / scale, x1: x1 / scale, y1: y1 / scale };
    };
    const green = box(([r, g, b]) => g > 150 && r < 110 && b < 140);
    await page.close();
    // Inside the frame, and the frame above the cut mode field.
    expect(green.x0).toBeGreaterThanOrEqual(frame.x);
    expect(green.y0).toBeGreaterThanOrEqual(frame.y);
    expect(green.x1).toBeLessThanOrEqual(frame.x + frame.width);
    expect(green.y1).toBeLessThanOrEqual(frame.y + frame.height);
    expect(frame.y + frame.height).toBeLessThanOrEqual(mode.y);
    expect(frame.width / frame.height).toBeCloseTo(680 / 480, 2);
    // The 254 mm artboard fits 408 of the drawing's 480 units, centred: the
    // draws from 26 to 79 mm across and 26 to 52 mm down land where that
    // scale puts them, in the frame's own pixels.
    const k = 408 / 254, unit = frame.width / 680;
    const at = (mm: number, start: number, offset: number) => start + (offset + mm * k) * unit;
    const ex = 340 - 127 * k, ey = 240 - 127 * k;
    const slack = 2 * unit + 1;
    expect(Math.abs(green.x0 - at(26, frame.x, ex))).toBeLessThan(slack);
    expect(Math.abs(green.x1 - at(79, frame.x, ex))).toBeLessThan(slack);
    expect(Math.abs(green.y0 - at(26, frame.y, ey))).toBeLessThan(slack);
    expect(Math.abs(green.y1 - at(52, frame.y, ey))).toBeLessThan(slack);
  });

  // A draw 10 along x and a travel 5 along y from the blade, fitted to the
  // 680 × 480 drawing: where their pixels land, in drawing units.
  it('the Cut preview paints the lines where the turn puts them', async () => {
    // Each line's ends [x0, y0, x1, y1] on the drawing, by the machine's rotation.
    const rows = [
      { rotate: 'cw90', draw: [442, 36, 442, 444], travel: [238, 36, 442, 36] },
      { rotate: 'none', draw: [36, 88, 644, 88], travel: [36, 88, 36, 392] },
    ];
    const lines = { segments: [{ pen: 'down', points: [[0, 0], [10, 0]], tool_change: null },
      { pen: 'up', points: [[0, 0], [0, 5]], tool_change: null }], tools: [] };
    const boxes = async (rotate: string) => {
      const page = await openPlotter({ answers: { plot_preview: lines }, prefs: { machines: storedMachines({
        options: { units: 'mm', scale: 1, rotate, profile_id: 'skycut-c' } }) } });
      await expect.poll(() => page.getByTestId('cut-preview-counts').textContent()).toBe('1 draws · 1 travels');
      const found = await page.evaluate(() => {
        const canvas = document.querySelector<HTMLCanvasElement>('.pm-cut-preview-lines')!;
        const { data, width, height } = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height);
        const unit = width / 680;
        const box = (hit: (r: number, g: number, a: number) => boolean) => {
          let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
          for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) {
            const i = (y * width + x) * 4;
            if (!hit(data[i], data[i + 1], data[i + 3])) continue;
            x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x + 1); y1 = Math.max(y1, y + 1);
          }
          return [x0, y0, x1, y1].map((v) => v / unit);
        };
        return {
          // #22c55e and #e6785a, by colour: a thin line's antialiased pixels are only partly covered.
          draw: box((r, g, a) => a > 40 && g > 150 && r < 100),
          travel: box((r, g, a) => a > 40 && r > 180 && g < 160),
        };
      });
      await page.close();
      return found;
    };
    for (const want of rows) {
      const rotate = want.rotate;
      const got = await boxes(rotate);
      // A line's box is its ends widened by half the stroke and the
      // antialiasing; a dashed travel may also end on a 3-unit gap.
      for (const kind of ['draw', 'travel'] as const) {
        const slack = kind === 'draw' ? 2 : 3.5;
        const [x0, y0, x1, y1] = got[kind];
        const [wx0, wy0, wx1, wy1] = want[kind];
        expect([x0, y0, x1, y1].map((v, i) => Math.abs(v - [Math.min(wx0, wx1), Math.min(wy0, wy1), Math.max(wx0, wx1),
          Math.max(wy0, wy1)][i]) <= slack), `${rotate} ${kind} ${got[kind].map((v) => v.toFixed(1))}`).toEqual([true, true, true, true]);
      }
    }
  });

  it('Wi-Fi ports 0, 65536 and 12.5 are not saved; 9100 is; emptied Cut force removes force', async () => {
    const page = await openPlotter({ prefs: { machines: storedMachines() } });
    const port = page.getByRole('spinbutton', { name: 'Port' });
    for (const bad of ['0', '65536', '12.5']) {
      await port.fill(bad);
      expect(JSON.parse((await stored(page)) ?? '{"machines":[{}]}').machines[0].wifiPort).toBeUndefined();
    }
    await port.fill('9100');
    expect(JSON.parse((await stored(page))!).machines[0].wifiPort).toBe(9100);
    await page.getByRole('tab', { name: 'Plotter defaults' }).click();
    const force = page.getByLabel('Cut force (10–500)');
    await force.fill('900');
    await force.blur();
    expect(JSON.parse((await stored(page))!).machines[0].options.force).toBe(500);
    await force.fill('');
    expect('force' in JSON.parse((await stored(page))!).machines[0].options).toBe(false);
    await page.close();
  });

  it('the Heads section shows the machine\'s own heads until one is chosen, and each can be chosen', async () => {
    const twoHeads = { id: 'skycut-d', brand: 'Skycut', model: 'D', language_kind: 'hpgl', verification: { status: 'confirmed' },
      capabilities: { heads: ['Left', 'Right'], print_and_cut: null, default_cut_head: 0, default_draw_head: 1 }, defaults: {} };
    const machines = JSON.stringify({ machines: [{ profileId: 'skycut-d', label: 'Skycut D',
      options: { units: 'mm', scale: 1, profile_id: 'skycut-d' }, transport: 'wifi', wifiHost: '127.0.0.1' }], activeId: 'skycut-d' });
    const page = await openPlotter({ prefs: { machines }, answers: { machine_catalog: [...catalog, twoHeads] } });
    await page.getByRole('tab', { name: 'Plotter defaults' }).click();
    const shown = (label: string) => page.getByLabel(label, { exact: true }).evaluate((el) => {
      const select = el as HTMLSelectElement;
      return select.options[select.selectedIndex].text;
    });
    expect([await shown('Cut with'), await shown('Draw with')]).toEqual(['Left', 'Right']);
    await page.getByLabel('Draw with', { exact: true }).selectOption({ label: 'Left' });
    expect(JSON.parse((await stored(page))!).machines[0].options.draw_head).toBe(0);
    expect(await shown('Draw with')).toBe('Left');
    await page.close();
  });
});

describe('sending', () => {
  it('each send_wifi carries one chunk; Stop job sends the cancel and reports part 1 of 3', async () => {
    const page = await openPlotter({ prefs: { machines: storedMachines() },
      answers: { generate_job: threeChunks, send_wifi: 6 } });
    await page.getByRole('button', { name: 'Cut', exact: true }).click();
    const prompt = page.getByRole('dialog', { name: 'Change tool' });
    await prompt.waitFor();
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5);
    expect(await prompt.isVisible()).toBe(true);
    await prompt.getByRole('button', { name: 'Stop job' }).click();
    await page.getByTestId('plot-status').waitFor();
    const status = await page.getByTestId('plot-status').textContent();
    expect(status!.startsWith('Stopped after part 1 of 3. The job was ended cleanly (6 bytes sent over Wi-Fi to 127.0.0.1:8080)')).toBe(true);
    const sent = (await calls(page, 'send_wifi')).map((a) => String.fromCharCode(...(a.bytes as number[])));
    expect(sent).toEqual(['IN;PD;', 'PU;SP0;']);
    await page.close();
  });

  it('a transport error sends no cancel; USB Refresh lists the attached cutter', async () => {
    const page = await openPlotter({ prefs: { machines: storedMachines() },
      answers: { generate_job: threeChunks }, failures: { send_wifi: 'Could not connect to 127.0.0.1:8080.' } });
    await page.getByRole('button', { name: 'Cut', exact: true }).click();
    await page.getByTestId('plot-error').waitFor();
    expect(await page.getByTestId('plot-error').textContent()).toContain('Could not connect to 127.0.0.1:8080.');
    expect(await calls(page, 'send_wifi')).toHaveLength(1);
    await page.getByLabel('Transport').selectOption('usb');
    await page.getByRole('button', { name: 'USB diagnostics…' }).waitFor();
    await page.evaluate(() => (window as unknown as { __KV_FAKE__: { setAnswer(c: string, v: unknown): void } })
      .__KV_FAKE__.setAnswer('list_cutters', [{ vid: 0x1a2b, pid: 1, serial: null, profile_certain: false }]));
    await page.getByRole('button', { name: 'Refresh' }).click();
    await page.getByText('Cutter connected: 1a2b:0001.').waitFor();
    await page.close();
  });

  it('the queue panel lists installed printers and sends to the chosen one', async () => {
    const page = await openPlotter({ prefs: { machines: storedMachines({ transport: 'queue' }) },
      answers: { generate_job: { format: 'hpgl', cancel: '', chunks: [{ text: 'IN;' }] },
        list_printers: [{ name: 'Cutter', installed: true, default: false }, { name: 'Gone', installed: false }] } });
    await page.getByRole('button', { name: 'Cut', exact: true }).click();
    await page.getByTestId('plot-status').waitFor();
    expect(await page.getByTestId('plot-status').textContent()).toBe('Sent 3 bytes to Cutter.');
    const sent = await calls(page, 'send_to_print_queue');
    expect(sent.map((c) => ({ ...c, bytes: Array.from(c.bytes as Uint8Array) }))).toEqual([{ bytes: [73, 78, 59], queue: 'Cutter' }]);
    // The bytes crossed as bytes, not as a list of numbers.
    expect(Object.prototype.toString.call(sent[0].bytes)).toBe('[object Uint8Array]');
    // The words of this system's ports and print system.
    expect(await page.getByLabel('Transport').locator('option').allTextContents())
      .toEqual(['USB (direct)', 'Serial (ttyUSB / ttyACM)', 'Printer/driver queue', 'Wi-Fi (network)']);
    expect((await page.locator('[data-panel=queue] .pm-plot-note').textContent())?.replace(/\s+/g, ' ')).toBe(
      'For a cutter installed as a CUPS printer (a raw queue) that accepts HPGL through the spooler. This is usually '
      + 'the transport for a cutter that CUPS already drives or shares from another computer, where direct USB cannot '
      + 'reach it.');
    await page.getByRole('region', { name: 'Connection' }).screenshot({ path: path.join(shotDir(), 'plotter-queue.png') });
    await page.close();
  });
});

/** The pty controller: its terminal's path and the lines it has received so far. */
async function ptyController(firstReply = 'ok') {
  const child = spawn('python3', [path.join(import.meta.dirname, 'fixtures/pty_controller.py'), firstReply]);
  const out = readline.createInterface({ input: child.stdout });
  const received: string[] = [];
  const tty = await new Promise<string>((resolve, reject) => {
    child.on('error', reject);
    out.once('line', resolve);
  });
  out.on('line', (l) => { if (l.startsWith('line ')) received.push(l.slice(5)); });
  return { tty, received, stop: () => { child.stdin.end(); } };
}

describe('native in the loop', () => {
  const native = ['machine_catalog', 'plot_preview', 'generate_job', 'stream_gcode'];
  const gcodeMachine = JSON.stringify({ machines: [{ profileId: 'generic-gcode', label: 'G-code plotter',
    options: { units: 'mm', scale: 1, profile_id: 'generic-gcode' }, transport: 'serial' }], activeId: 'generic-gcode' });

  async function openNative(tty: string): Promise<Page> {
    const config = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-plot-'));
    const page = await openWithProject(suite, doc, {
      viewport: VIEWPORT, recordDraws: true, prefs: { machines: gcodeMachine }, nativeEnv: { XDG_CONFIG_HOME: config },
      fake: { native, answers: { list_cutters: [], list_printers: [], list_serial_ports: [{ name: tty }] } },
    });
    await page.getByRole('button', { name: 'Plot', exact: true }).click();
    await page.getByRole('dialog', { name: 'Plotter' }).waitFor();
    return page;
  }
  const answers = async (page: Page, cmd: string) =>
    (await fakeLog(page)).filter((e) => e.type === 'answer' && e.cmd === cmd).map((e) => e.value);

  it('streams the real job to a controller on a pty; the preview and its counts are the real toolpath', async () => {
    const ctl = await ptyController();
    const page = await openNative(ctl.tty);
    await expect.poll(async () => (await answers(page, 'plot_preview')).length).toBeGreaterThan(0);
    // The page asks for the packed answer; the same question answered as the JSON record
    // holds the same toolpath.
    const packed = readPackedToolpath(new Uint8Array((await answers(page, 'plot_preview')).at(-1) as Uint8Array));
    const { packed: _asked, ...question } = (await fakeCalls(page, 'plot_preview')).at(-1)!;
    expect(_asked).toBe(true);
    const record = await nativeInvoke('plot_preview', JSON.stringify(question));
    expect(record.ok).toBe(true);
    const fromRecord = readPackedToolpath(packToolpath(record.value as Parameters<typeof packToolpath>[0]));
    for (const key of ['xy', 'starts', 'flags', 'page', 'tools', 'changes', 'units'] as const)
      expect(packed[key], key).toEqual(fromRecord[key]);
    const toolpath = record.value as { segments: { pen: string; points: unknown[] }[] };
    const drawn = toolpath.segments.filter((s) => s.points.length >= 2);
    const draws = drawn.filter((s) => s.pen === 'down').length;
    expect(draws).toBeGreaterThan(0);
    await expect.poll(() => page.getByTestId('cut-preview-counts').textContent())
      .toBe(`${draws} draws · ${drawn.length - draws} travels`);

    // The overlay on the artboard follows the box and goes with it.
    const toolpathStrokes = async () => (await nextFrame(page)).filter((c) => c.op === 'stroke' && c.stroke === '#22c55e').length;
    await page.getByLabel('Show toolpath on artboard').check();
    await expect.poll(toolpathStrokes).toBe(draws);
    await page.screenshot({ path: path.join(shotDir(), 'plotter-native.png') });
    await page.getByLabel('Show toolpath on artboard').uncheck();
    await expect.poll(toolpathStrokes).toBe(0);

    await page.getByRole('button', { name: 'Cut', exact: true }).click();
    await page.getByTestId('plot-status').waitFor({ timeout: 30_000 });
    const job = (await answers(page, 'generate_job'))[0] as { chunks: { text: string }[] };
    const lines = job.chunks.map((c) => c.text).join('').split(/\r?\n/).filter((l, i, all) => i < all.length - 1 || l !== '');
    expect(await page.getByTestId('plot-status').textContent()).toBe(`Streamed ${lines.length} lines to ${ctl.tty}.`);
    const sent = lines.map((l) => l.trim()).filter((l) => l !== '' && !l.startsWith('(') && !l.startsWith(';'));
    expect(ctl.received).toEqual(sent);
    ctl.stop();
    await page.close();
  });

  it('an error reply from the controller shows on the error line and ends the stream', async () => {
    const ctl = await ptyController('error:20');
    const page = await openNative(ctl.tty);
    await page.getByRole('button', { name: 'Cut', exact: true }).click();
    await page.getByTestId('plot-error').waitFor({ timeout: 30_000 });
    expect(await page.getByTestId('plot-error').textContent()).toContain('Controller reported: error:20');
    expect(ctl.received).toHaveLength(1);
    ctl.stop();
    await page.close();
  });
});

function shotDir(): string {
  const dir = path.join(import.meta.dirname, '../../../build/screens');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}
