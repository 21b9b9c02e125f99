import { describe, expect, it } from 'vitest';
import type { CatalogEntry } from '../dialogs/plot/options';
import {
  activeEntry, addMachine, type MachineList, MachineKeeper, loadMachines, machineName, removeMachine,
} from './machines';
import { Prefs } from './prefs';
import type { MachinesState } from './state';
import { MemoryStorage } from './testing';

const catalog: CatalogEntry[] = [
  { id: 'skycut-c', brand: 'Skycut', model: 'C', defaults: { rotate: 'cw90', units: null } },
  { id: 'generic-hpgl', brand: 'Generic', model: 'HPGL cutter', defaults: { flip_y: false } },
  { id: 'generic-gcode', brand: 'Generic', model: '', defaults: { units: 'in' } },
];

function setUp(seed: Record<string, string>) {
  const storage = new MemoryStorage(seed);
  let state: MachinesState = { machines: [], activeId: null };
  const keeper = new MachineKeeper(new Prefs(() => storage), () => state, (m) => { state = m; });
  return { storage, keeper, state: () => state as MachineList };
}

describe('loading', () => {
  it('migrates the legacy record into one active machine and writes it at once', () => {
    const { storage, keeper, state } = setUp({ plotSettings: JSON.stringify({ options: { dialect: 'skycut', blade_offset: 0.3 } }) });
    expect(keeper.load(catalog, true)).toBe(true);
    expect(state().machines).toHaveLength(1);
    const [m] = state().machines;
    expect(state().activeId).toBe('skycut-c');
    expect(m.options).toMatchObject({ blade_offset: 0.3, rotate: 'cw90', profile_id: 'skycut-c', units: 'mm' });
    expect(JSON.parse(storage.pref('machines')!)).toEqual(state());
  });

  it.each([
    [{ dialect: 'generic', units: 'in', profile_id: 'other' }, 'generic-hpgl', 'inch'],
    [{ units: 'inches' }, 'generic-hpgl', 'inch'],
  ])('legacy %j migrates to %s in %s', (options, id, units) => {
    const { keeper, state } = setUp({ plotSettings: JSON.stringify({ options }) });
    keeper.load(catalog, true);
    expect(state().activeId).toBe(id);
    expect(state().machines[0].options).toMatchObject({ profile_id: id, units });
  });

  it('unreadable legacy text gives an empty list and nothing written', () => {
    for (const text of ['{', 'null', '"x"']) {
      const { storage, keeper, state } = setUp({ plotSettings: text });
      keeper.load(catalog, true);
      expect(state()).toEqual({ machines: [], activeId: null });
      expect(storage.pref('machines')).toBeUndefined();
    }
  });

  it('a stale activeId loads the first kept machine; unknown ids are dropped and saved', () => {
    const stored = { machines: [{ profileId: 'gone', label: 'X', options: {} },
      { profileId: 'generic-hpgl', label: 'Generic HPGL cutter', options: { scale: 2 } },
      { profileId: 'skycut-c', label: 'Skycut C', options: {} }], activeId: 'gone' };
    const { storage, keeper, state } = setUp({ machines: JSON.stringify(stored) });
    keeper.load(catalog, true);
    expect(state().machines.map((m) => m.profileId)).toEqual(['generic-hpgl', 'skycut-c']);
    expect(state().activeId).toBe('generic-hpgl');
    expect(JSON.parse(storage.pref('machines')!).machines).toHaveLength(2);
  });

  it('an empty catalogue leaves the list as it was', () => {
    const { keeper, state } = setUp({ machines: '{"machines":[],"activeId":null}' });
    keeper.change({ machines: [], activeId: 'kept' });
    expect(keeper.load([], true)).toBe(false);
    expect(state().activeId).toBe('kept');
  });
});

describe('writing', () => {
  it('nothing is written before the load; the read-only boot load writes nothing either', () => {
    const legacy = JSON.stringify({ options: { dialect: 'skycut' } });
    const { storage, keeper } = setUp({ plotSettings: legacy });
    keeper.change({ machines: [], activeId: null });
    keeper.load(catalog, false);
    expect(storage.pref('machines')).toBeUndefined();
    keeper.load(catalog, true);
    expect(storage.pref('machines')).toBeDefined();
  });

  it('re-adding moves to the end with fresh options; removing the last saves []', () => {
    const { storage, keeper, state } = setUp({});
    keeper.load(catalog, true);
    keeper.change(addMachine(state(), catalog[0]));
    keeper.change(addMachine(state(), catalog[1]));
    keeper.change({ ...state(), machines: state().machines.map((m) => ({ ...m, options: { ...m.options, scale: 3 } })) });
    keeper.change(addMachine(state(), catalog[0]));
    expect(state().machines.map((m) => m.profileId)).toEqual(['generic-hpgl', 'skycut-c']);
    expect(activeEntry(state())?.options.scale).toBe(1);
    keeper.change(removeMachine(state(), 'skycut-c'));
    expect(state().activeId).toBe('generic-hpgl');
    keeper.change(removeMachine(state(), 'generic-hpgl'));
    expect(JSON.parse(storage.pref('machines')!)).toEqual({ machines: [], activeId: null });
  });

  it('a new entry takes the machine defaults and names the brand alone for an empty model', () => {
    const list = addMachine({ machines: [], activeId: null }, catalog[2]);
    expect(list.machines[0].label).toBe('Generic');
    expect(list.machines[0].options.units).toBe('inch');
    expect(machineName(catalog[0])).toBe('Skycut C');
  });
});

it('loadMachines keeps each id once', () => {
  const storage = new MemoryStorage({ machines: JSON.stringify({ machines: [
    { profileId: 'skycut-c', options: {} }, { profileId: 'skycut-c', options: {} }], activeId: 'skycut-c' }) });
  const r = loadMachines(new Prefs(() => storage), catalog)!;
  expect(r.list.machines).toHaveLength(1);
  expect(r.write).toBe(true);
});
