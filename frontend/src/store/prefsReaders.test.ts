import { describe, expect, it } from 'vitest';
import { type KeyValueStorage, PREF_PREFIX, Prefs, readPrefValues } from './prefs';
import { readDocumentSizes, readMachines } from './prefsLists';
import { sharedList, withSavedSize } from './sharedList';
import { pickDocumentSize } from './prefsLists';

function memory(values: Record<string, string> = {}): KeyValueStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(values).map(([k, v]) => [PREF_PREFIX + k, v]));
  return { data, getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, v) };
}
const prefsWith = (values: Record<string, string>) => new Prefs(() => memory(values));

describe('stored forms', () => {
  it.each<[string, string, string, unknown]>([
    ['autosaveInterval', '0', 'autosaveInterval', 1],
    ['autosaveInterval', '999', 'autosaveInterval', 60],
    ['autosaveInterval', 'abc', 'autosaveInterval', 2],
    ['polygonSides', '2.6', 'polygonSides', 3],
    ['polygonSides', '7.4', 'polygonSides', 7],
    ['fillColor', 'none', 'fillColor', null],
    ['fillColor', 'red', 'fillColor', '#cccccc'],
    ['iconSize', 'huge', 'iconSize', 'small'],
    ['markerDiameter', '0', 'markerDiameter', 24],
    ['svgImportDpi', '-5', 'svgImportDpi', 96],
    ['theme', 'blue', 'theme', 'dark'],
  ])('%s stored as %j', (key, stored, field, expected) => {
    expect(readPrefValues(prefsWith({ [key]: stored }))[field as keyof ReturnType<typeof readPrefValues>]).toEqual(expected);
  });

  it('gives every default when the storage throws', () => {
    const throwing = new Prefs(() => ({
      getItem: () => { throw new Error('denied'); },
      setItem: () => { throw new Error('full'); },
    }));
    expect(readPrefValues(throwing)).toEqual(readPrefValues(new Prefs(() => null)));
    expect(readDocumentSizes(throwing)).toEqual([]);
    expect(() => throwing.write('theme', 'light')).not.toThrow();
  });
});

describe('saved document sizes', () => {
  const good = { id: 'a', name: 'Mat', w: 12, h: 12, unit: 'in' };
  it('drops a bad entry and keeps the others', () => {
    const stored = JSON.stringify([good, { ...good, id: 'b', w: 0 }, { ...good, id: 'c', unit: 'cm' }, 7,
      { ...good, id: 'd', name: 'A4', w: 210, h: 297, unit: 'mm' }]);
    expect(readDocumentSizes(prefsWith({ documentSizes: stored })).map((s) => s.id)).toEqual(['a', 'd']);
    expect(readDocumentSizes(prefsWith({ documentSizes: '{"a":1}' }))).toEqual([]);
  });

  it('replaces a same name in place, keeping its id, and names an unnamed size by its text', () => {
    const list = [{ id: 'x', name: 'Letter', w: 8.5, h: 11, unit: 'in' as const }, good as never];
    const ids = ['new1', 'new2'];
    const next = withSavedSize(list, { name: ' letter ', w: 9, h: 12, unit: 'in' }, '9 × 12 in', () => ids.shift()!);
    expect(next).toEqual([{ id: 'x', name: 'letter', w: 9, h: 12, unit: 'in' }, good]);
    const unnamed = withSavedSize(next, { name: '  ', w: 5, h: 5, unit: 'mm' }, '5 × 5 mm', () => ids.shift()!);
    expect(unnamed.at(-1)).toEqual({ id: 'new1', name: '5 × 5 mm', w: 5, h: 5, unit: 'mm' });
  });

  it('tells every listener and writes the whole list on a change', () => {
    const storage = memory();
    const list = sharedList(new Prefs(() => storage), 'documentSizes', pickDocumentSize);
    let told = 0;
    list.subscribe(() => told++);
    list.set([good as never]);
    expect(told).toBe(1);
    expect(JSON.parse(storage.data.get(`${PREF_PREFIX}documentSizes`)!)).toEqual([good]);
  });
});

describe('machines', () => {
  const catalogue = [{ id: 'skycut-c', brand: 'Skycut', model: 'C24' }, { id: 'generic-hpgl', brand: 'Generic', model: 'HPGL' }];

  it('makes one active machine from the older plot settings', () => {
    const p = prefsWith({ plotSettings: JSON.stringify({ options: { dialect: 'skycut', speed: 300 } }) });
    const m = readMachines(p, catalogue)!;
    expect(m.activeId).toBe('skycut-c');
    expect(m.machines).toEqual([{ profileId: 'skycut-c', label: 'Skycut C24',
      options: { dialect: 'skycut', speed: 300, profile_id: 'skycut-c' } }]);
    expect(readMachines(prefsWith({ plotSettings: '{"options":{}}' }), catalogue)!.activeId).toBe('generic-hpgl');
  });

  it('drops machines missing from the catalogue and moves a lost active id to the first', () => {
    const stored = JSON.stringify({ activeId: 'gone', machines: [
      { profileId: 'gone', label: 'Old', options: {} }, { profileId: 'generic-hpgl', label: 'Mine', options: { speed: 1 } }] });
    expect(readMachines(prefsWith({ machines: stored }), catalogue)).toEqual({
      activeId: 'generic-hpgl', machines: [{ profileId: 'generic-hpgl', label: 'Mine', options: { speed: 1 } }] });
  });

  it('loads nothing against an empty catalogue, so a failed one wipes no machines', () => {
    expect(readMachines(prefsWith({ machines: '{"machines":[],"activeId":null}' }), [])).toBeNull();
  });
});
