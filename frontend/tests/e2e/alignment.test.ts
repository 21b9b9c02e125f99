// The tool holder alignment wizard as a user meets it: opened from a holder
// in the Plotter dialog, run stage by stage through the Plotter's send, and
// saved to the machine list. Real engine; the patterns and the job come from
// the real commands on the native route where that is built.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { FakeIpcConfig } from '../../src/bridge/fakeIpc';
import { distDir, fakeLog, kvInvokePath, openWithProject, pageSuite } from './harness';
import { project } from './fixtures/projects';

const suite = pageSuite({ mode: 'e2e' });
const VIEWPORT = { width: 1280, height: 900 };
const SHOTS = path.join(distDir(), '..', 'test-screens');
const DOC = project(960, 960, [[{ id: 1, x: 100, y: 100, w: 200, h: 100 }]]);

const CATALOG = [{ id: 'skycut-c', brand: 'Skycut', model: 'C', language_kind: 'hpgl', verification: { status: 'confirmed' },
  capabilities: { heads: ['Blade'], print_and_cut: { camera: true } }, defaults: {}, transport: { preferred: 'wifi', port: 8080 } }];
const PATTERN = project(600, 600, [[{ id: 1, x: 0, y: 0, w: 100, h: 100, fill: false, stroke: true }]]);
const TOOLPATH = { page: [[0, 0], [160, 0], [160, 160], [0, 160]], tools: [],
  segments: [{ pen: 'down', points: [[0, 0], [50, 0], [50, 50]], tool_change: null }] };

function machines(offset: [number, number]): string {
  return JSON.stringify({ machines: [{ profileId: 'skycut-c', label: 'Skycut C', transport: 'wifi', wifiHost: '127.0.0.1',
    options: { units: 'mm', scale: 1, profile_id: 'skycut-c', prompt_tool_change: true, cut_mode: 'artboard' },
    holders: [{ id: 'h1', name: 'Pen adapter', offset }], penHolder: 'h1' }], activeId: 'skycut-c' });
}

async function openWizard(offset: [number, number], fake: FakeIpcConfig): Promise<Page> {
  const page = await openWithProject(suite, DOC, {
    viewport: VIEWPORT, prefs: { machines: machines(offset) },
    fake: { ...fake, answers: { machine_catalog: CATALOG, list_cutters: [], list_printers: [], list_serial_ports: [],
      send_wifi: 3, ...(fake.answers ?? {}) } },
  });
  page.setDefaultTimeout(15_000);
  await page.getByRole('button', { name: 'Plot', exact: true }).click();
  const plotter = page.getByRole('dialog', { name: 'Plotter' });
  await plotter.getByText(/^Tool holders:/).click();
  await plotter.getByRole('button', { name: 'Align…' }).click();
  await page.getByRole('dialog', { name: 'Align Pen adapter' }).waitFor();
  return page;
}

const wizard = (page: Page) => page.getByRole('dialog', { name: 'Align Pen adapter' });

async function calls(page: Page, cmd: string) {
  return (await fakeLog(page)).filter((e) => e.type === 'call' && e.cmd === cmd).map((e) => e.args!);
}

async function runStage(page: Page) {
  const w = wizard(page);
  const before = (await calls(page, 'generate_job')).length;
  await w.getByRole('button', { name: 'Run on the machine' }).click();
  const prompt = page.getByRole('dialog', { name: 'Change tool' });
  // The real job pauses for the pen; answer it until the send finishes.
  await expect.poll(async () => {
    if (await prompt.isVisible()) await prompt.getByRole('button', { name: 'Continue' }).click();
    return w.getByRole('button', { name: 'Run again' }).isVisible();
  }, { timeout: 30_000 }).toBe(true);
  expect((await calls(page, 'generate_job')).length).toBe(before + 1);
}

describe('tool holder alignment', () => {
  it('measures, refines, checks and saves the offset', async () => {
    const page = await openWizard([0, 0], { answers: { alignment_pattern: PATTERN, plot_preview: TOOLPATH,
      generate_job: { format: 'hpgl', cancel: '', chunks: [{ text: 'IN;' }] } } });
    const w = wizard(page);
    expect(await w.getByTestId('align-stage-text').textContent()).toMatch(/^The blade cuts a cross/);
    await expect.poll(async () => (await calls(page, 'alignment_pattern')).at(-1)).toMatchObject({ stage: 'coarse',
      options: { cut_mode: 'knifepoint', prompt_tool_change: true, reg_marks: { enabled: false },
        tool_offsets: [{ label: 'Pen', offset: [0, 0] }] } });
    await w.getByRole('region', { name: 'Cut preview' }).waitFor();
    expect(await w.getByLabel('Cut mode').count()).toBe(0);

    await runStage(page);
    const job = (await calls(page, 'generate_job')).at(-1)!;
    expect(job.docJson).toBe(PATTERN);
    expect(job.only).toBeNull();
    await w.getByLabel('Ruler A').fill('2.5');
    await w.getByLabel('Ruler B').fill('-1');
    await w.getByRole('button', { name: 'Apply and refine' }).click();
    expect([await w.getByLabel('X').inputValue(), await w.getByLabel('Y').inputValue()]).toEqual(['-2.5', '1']);
    await expect.poll(async () => (await calls(page, 'alignment_pattern')).at(-1)).toMatchObject({ stage: 'fine',
      options: { tool_offsets: [{ offset: [-2.5, 1] }] } });

    await runStage(page);
    await w.getByLabel('Row A').selectOption('10');
    await w.getByLabel('Row B').selectOption('5');
    await w.getByRole('button', { name: 'Apply and check' }).click();
    expect([await w.getByLabel('X').inputValue(), await w.getByLabel('Y').inputValue()]).toEqual(['-2.9', '1.6']);

    await runStage(page);
    // Nothing is written to the holder before a save.
    const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('pelmorastix.machines') ?? 'null'));
    expect((await stored()).machines[0].holders[0].offset).toEqual([0, 0]);
    await w.getByRole('button', { name: 'Yes, save -2.9, 1.6 mm' }).click();
    await w.waitFor({ state: 'detached' });
    const holder = (await stored()).machines[0].holders[0];
    expect(holder.offset).toEqual([-2.9, 1.6]);
    expect(new Date(holder.alignedAt).toISOString()).toBe(holder.alignedAt);
  });

  it('opens an aligned holder on the fine stage, and a typed offset that is not a number reverts', async () => {
    const page = await openWizard([1.2, -3.4], { answers: { alignment_pattern: PATTERN, plot_preview: TOOLPATH } });
    const w = wizard(page);
    expect(await w.getByTestId('align-stage-text').textContent()).toMatch(/^Two rows of pairs/);
    await w.getByLabel('X').fill('abc');
    await w.getByLabel('X').press('Enter');
    expect(await w.getByLabel('X').inputValue()).toBe('1.2');
    await w.getByLabel('Y').fill('-3');
    await w.getByLabel('Y').press('Enter');
    await expect.poll(async () => (await calls(page, 'alignment_pattern')).at(-1)?.options)
      .toMatchObject({ tool_offsets: [{ offset: [1.2, -3] }] });
    await w.getByRole('button', { name: 'Close' }).click();
    await w.waitFor({ state: 'detached' });
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmorastix.machines') ?? 'null'));
    expect(stored.machines[0].holders[0].offset).toEqual([1.2, -3.4]);
  });

  it('shows a pattern failure and keeps Run disabled', async () => {
    const page = await openWizard([0, 0], { failures: { alignment_pattern: 'Unknown alignment stage.' } });
    const w = wizard(page);
    await w.getByRole('alert').filter({ hasText: 'Unknown alignment stage.' }).waitFor();
    expect(await w.getByRole('button', { name: 'Run on the machine' }).isDisabled()).toBe(true);
  });

  it.runIf(fs.existsSync(kvInvokePath()))('lays out the real coarse pattern and sends the real job', async () => {
    const page = await openWizard([0, 0], { native: ['alignment_pattern', 'plot_preview', 'generate_job'] });
    const w = wizard(page);
    await expect.poll(() => w.getByTestId('cut-preview-counts').textContent(), { timeout: 20_000 }).toMatch(/^[1-9]\d* draws · \d+ travels$/);
    fs.mkdirSync(SHOTS, { recursive: true });
    await w.screenshot({ path: path.join(SHOTS, 'alignment-coarse.png') });
    await runStage(page);
    const sent = (await calls(page, 'send_wifi')).map((a) => String.fromCharCode(...(a.bytes as number[]))).join('');
    expect(sent.length).toBeGreaterThan(0);
  });
});
