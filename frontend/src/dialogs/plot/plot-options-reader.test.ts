// Every option record the builder makes is read by the real native command.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { project } from '../../../tests/e2e/fixtures/projects';
import { REG_MARK_DEFAULTS } from '../../store/prefs';
import { buildOptions, type CatalogEntry, type MachineEntry } from './options';

const binary = process.env.KV_INVOKE ?? path.join(import.meta.dirname, '../../../../build/app/kv-invoke');
const have = fs.existsSync(binary);

const cam: CatalogEntry = { id: 'skycut-c', brand: 'Skycut', model: 'C', language_kind: 'hpgl',
  capabilities: { heads: ['Blade'], print_and_cut: { camera: true } } };
const noCam: CatalogEntry = { ...cam, id: 'generic-hpgl', capabilities: { heads: [], print_and_cut: null } };
const holders: Partial<MachineEntry> = { holders: [{ id: 'h1', name: 'Pen adapter', offset: [1, 2] }], penHolder: 'h1',
  penHolders: { '#ff0000': null } };
const m = (options: Record<string, unknown>, more: Partial<MachineEntry> = {}): MachineEntry =>
  ({ profileId: 'skycut-c', label: 'Skycut C', options, ...more });

const marksOn = { ...REG_MARK_DEFAULTS, enabled: true };
const rows: [string, Parameters<typeof buildOptions>[0]][] = [
  ['defaults', { machine: null, catalog: null, regMarks: REG_MARK_DEFAULTS }],
  ['inch, rotated, flipped', { machine: m({ units: 'in', rotate: 'cw90', flip_x: true, passes: 2.4 }), catalog: cam, regMarks: REG_MARK_DEFAULTS }],
  ['holders with prompting', { machine: m({ prompt_tool_change: true, blade_offset: 0.3, overcut: 1 }, holders), catalog: cam, regMarks: REG_MARK_DEFAULTS }],
  ['preview variant', { machine: m({ prompt_tool_change: true, force: 80, speed: 20 }, holders), catalog: cam, regMarks: REG_MARK_DEFAULTS, preview: true }],
  ['no camera, marks asked for', { machine: m({ draw_force: null, scale: Number.NaN }), catalog: noCam, regMarks: marksOn }],
];

describe.skipIf(!have)('records through the native reader', () => {
  const docJson = project(960, 960, [[{ id: 1, x: 100, y: 100, w: 200, h: 100 }]]);
  it.each(rows)('%s', (_name, input) => {
    const options = buildOptions(input);
    const out = execFileSync(binary, ['plot_preview', JSON.stringify({ docJson, options, only: null })], { encoding: 'utf8' });
    const answer = JSON.parse(out) as { segments: unknown[] };
    expect(answer.segments.length).toBeGreaterThan(0);
  });
});
