import { describe, expect, it } from 'vitest';
import { REG_MARK_DEFAULTS } from '../../store/prefs';
import {
  buildOptions, holderOffsets, normalizeOptions, onlyIds, parseWifiPort, shownTransport, shownWifiPort,
  type CatalogEntry, type MachineEntry,
} from './options';

const hpglCam: CatalogEntry = { id: 'cam', brand: 'B', model: 'M', language_kind: 'hpgl',
  capabilities: { heads: ['Blade'], print_and_cut: { camera: true } } };
const hpglNoCam: CatalogEntry = { id: 'nocam', brand: 'B', model: 'N', language_kind: 'hpgl',
  capabilities: { heads: ['Blade'], print_and_cut: null } };
const gcode: CatalogEntry = { id: 'g', brand: 'Generic', model: 'G-code plotter', language_kind: 'gcode',
  capabilities: { heads: [] } };
const twoHeads: CatalogEntry = { ...hpglCam, id: 'two', capabilities: { heads: ['Left', 'Right'], print_and_cut: {} } };

function machine(options: Record<string, unknown>, more: Partial<MachineEntry> = {}): MachineEntry {
  return { profileId: 'cam', label: 'B M', options, ...more };
}
const marksOn = { ...REG_MARK_DEFAULTS, enabled: true };

describe('scale by units', () => {
  it.each([
    ['mm', 25.4 / 96], ['inch', 1 / 96], ['in', 1 / 96], ['inches', 1 / 96], ['cm', 25.4 / 96],
  ])('stored scale 1 in %s', (units, expected) => {
    const o = buildOptions({ machine: machine({ units, scale: 1 }), catalog: hpglCam, regMarks: REG_MARK_DEFAULTS });
    expect(o.scale).toBeCloseTo(expected, 12);
  });

  it('a missing or non-finite scale takes the default 1', () => {
    for (const scale of [undefined, null, Number.NaN, Number.POSITIVE_INFINITY]) {
      const o = buildOptions({ machine: machine({ scale }), catalog: hpglCam, regMarks: REG_MARK_DEFAULTS });
      expect(o.scale).toBeCloseTo(25.4 / 96, 12);
    }
  });

  it('units are normalised to mm or inch', () => {
    expect(normalizeOptions({ units: 'in' }).units).toBe('inch');
    expect(normalizeOptions({ units: 'INCHES' }).units).toBe('inch');
    expect(normalizeOptions({}).units).toBe('mm');
  });
});

describe('the four replaced keys', () => {
  it('reg_marks come from the document, prompting defaults off', () => {
    const o = buildOptions({ machine: machine({ reg_marks: { enabled: false }, prompt_tool_change: 'yes' }),
      catalog: hpglCam, regMarks: marksOn });
    expect(o.reg_marks).toEqual(marksOn);
    expect(o.prompt_tool_change).toBe(false);
  });

  it('an HPGL machine without a camera cuts without marks', () => {
    const o = buildOptions({ machine: machine({}), catalog: hpglNoCam, regMarks: marksOn });
    expect((o.reg_marks as { enabled: boolean }).enabled).toBe(false);
    expect(onlyIds([1, 2], true, marksOn, hpglNoCam)).toEqual([1, 2]);
    expect(onlyIds([1, 2], true, marksOn, hpglCam)).toBeNull();
    expect(onlyIds([1, 2], true, { ...marksOn, placement: 'page' }, hpglCam)).toEqual([1, 2]);
    expect(onlyIds([1, 2], false, REG_MARK_DEFAULTS, hpglCam)).toBeNull();
    expect(onlyIds([], true, REG_MARK_DEFAULTS, hpglCam)).toBeNull();
  });

  const holders = { holders: [{ id: 'h1', name: 'Pen adapter', offset: [1, 2] as [number, number] }],
    penHolder: 'h1', penHolders: { '#ff0000': null } };

  it('holder offsets go out only with prompting on a single-head machine', () => {
    const cases: { prompt: boolean; catalog: CatalogEntry; expected: unknown[] }[] = [
      { prompt: true, catalog: hpglCam, expected: [
        { label: 'Pen', color: '#ff0000', offset: [0, 0] }, { label: 'Pen', offset: [1, 2] }] },
      { prompt: false, catalog: hpglCam, expected: [] },
      { prompt: true, catalog: twoHeads, expected: [] },
    ];
    for (const c of cases) {
      const o = buildOptions({ machine: machine({ prompt_tool_change: c.prompt }, holders),
        catalog: c.catalog, regMarks: REG_MARK_DEFAULTS });
      expect(o.tool_offsets).toEqual(c.expected);
    }
  });

  it('holder offsets: key order, unknown ids at the blade, default-holder entry only when it moves', () => {
    const hs = [{ id: 'a', name: 'A', offset: [3, 4] as [number, number] },
      { id: 'z', name: 'Z', offset: [0, 0] as [number, number] }];
    expect(holderOffsets({ holders: hs, penHolder: 'z', penHolders: { '#00f': 'a', '#0f0': 'gone' } })).toEqual([
      { label: 'Pen', color: '#00f', offset: [3, 4] }, { label: 'Pen', color: '#0f0', offset: [0, 0] }]);
    expect(holderOffsets({ holders: hs, penHolder: 'missing' })).toEqual([]);
    expect(holderOffsets({})).toEqual([]);
  });

  it('the preview variant reads positions without blade compensation', () => {
    const m = machine({ blade_offset: 0.3, overcut: 1, prompt_tool_change: true }, holders);
    const o = buildOptions({ machine: m, catalog: hpglCam, regMarks: REG_MARK_DEFAULTS, preview: true });
    expect([o.blade_offset, o.overcut, o.tool_offsets]).toEqual([0, 0, []]);
    const job = buildOptions({ machine: m, catalog: hpglCam, regMarks: REG_MARK_DEFAULTS });
    expect([job.blade_offset, job.overcut]).toEqual([0.3, 1]);
  });
});

describe('record shape for the native reader', () => {
  it('no null or NaN, integers rounded, force only when typed', () => {
    const o = buildOptions({ machine: machine({ passes: 2.6, cut_head: 1.2, draw_force: null, force: Number.NaN,
      feed_rate: Number.NaN, speed: 40 }), catalog: hpglCam, regMarks: REG_MARK_DEFAULTS });
    expect(o.passes).toBe(3);
    expect(o.cut_head).toBe(1);
    expect(o.feed_rate).toBe(1500);
    expect(o.speed).toBe(40);
    expect('force' in o).toBe(false);
    expect('draw_force' in o).toBe(false);
    expect(JSON.stringify(o)).not.toMatch(/null|NaN/);
  });

  it('without a machine the built-in defaults go out', () => {
    const o = buildOptions({ machine: null, catalog: null, regMarks: REG_MARK_DEFAULTS });
    expect(o).toMatchObject({ units: 'mm', rotate: 'none', cut_mode: 'artboard', flip_y: true, passes: 1,
      tolerance: 0.1, tool_offsets: [] });
  });
});

describe('transport and Wi-Fi port', () => {
  it.each([
    ['0', null], ['65536', null], ['12.5', null], ['', null], ['abc', null], ['1', 1], ['65535', 65535], [' 8080 ', 8080],
  ])('port %j', (text, expected) => expect(parseWifiPort(text)).toBe(expected));

  it('shown values fall back to the catalogue, then the built-in ones', () => {
    const cat: CatalogEntry = { ...hpglCam, transport: { preferred: 'wifi', port: 9100 } };
    expect(shownTransport(null, { ...gcode, transport: { preferred: 'serial' } })).toBe('serial');
    expect(shownTransport(machine({}, { transport: 'serial' }), cat)).toBe('serial');
    expect(shownTransport(machine({}, { transport: 'bogus' as never }), cat)).toBe('wifi');
    expect(shownTransport(null, null)).toBe('usb');
    expect(shownWifiPort(machine({}, { wifiPort: 7 }), cat)).toBe(7);
    expect(shownWifiPort(machine({}), cat)).toBe(9100);
    expect(shownWifiPort(null, null)).toBe(8080);
  });
});
