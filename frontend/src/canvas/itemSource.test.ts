import { describe, expect, it, vi } from 'vitest';
import { makeStore } from '../store/testing';
import { ItemSource } from './itemSource';
import { machineFlipX } from './overlayData';

describe('render items kept between frames', () => {
  it('asks the engine again only after a call that may change the document', () => {
    const { store } = makeStore();
    const id = store.editor.addRect(10, 10, 50, 40);
    store.refresh();
    const source = new ItemSource();
    const ask = vi.spyOn(store.editor, 'renderItemsDelta');
    const first = source.of(store.editor);
    expect(first.length).toBe(1);

    // What a click, a tool key or an overlay answer does: store updates, no edit.
    store.setSelectedId(id);
    store.setTool('rect');
    store.setRegMarkOverlay({ marks: [] });
    store.editor.objectBounds(id);
    expect(source.of(store.editor)).toBe(first);
    expect(ask).toHaveBeenCalledTimes(1);

    store.editor.translateObject(id, 5, 0);
    const moved = source.of(store.editor);
    expect(moved).not.toBe(first);
    expect(ask).toHaveBeenCalledTimes(2);
  });

  it('keeps the items that did not change and says which did', () => {
    const { store } = makeStore();
    const a = store.editor.addRect(10, 10, 50, 40);
    const b = store.editor.addRect(100, 10, 50, 40);
    const source = new ItemSource();
    const [firstA, firstB] = source.of(store.editor);
    expect(source.lastChanged).toBeNull();

    store.editor.translateObject(b, 5, 0);
    const moved = source.of(store.editor);
    expect(moved[0]).toBe(firstA);
    expect(moved[1]).not.toBe(firstB);
    expect([...source.lastChanged!]).toEqual([b]);

    store.editor.removeObject(a);
    expect(source.of(store.editor).map((i) => i.id)).toEqual([b]);
    expect([...source.lastChanged!]).toEqual([a]);

    // A second reader of the same document (a canvas mounted again) holds the same list.
    expect(new ItemSource().of(store.editor)).toBe(source.of(store.editor));
  });

  it('asks again for another engine instance', () => {
    const { store } = makeStore();
    const source = new ItemSource();
    const first = source.of(store.editor);
    store.newProject(500, 500);
    expect(source.of(store.editor)).not.toBe(first);
  });
});

describe('machineFlipX', () => {
  const entry = (profileId: string, flip?: unknown) =>
    ({ profileId, label: profileId, options: flip === undefined ? {} : { flip_x: flip } });
  const cases = [
    { what: 'no machine loaded', machines: [], activeId: null, expected: false },
    { what: 'active entry flips', machines: [entry('a', false), entry('b', true)], activeId: 'b', expected: true },
    { what: 'another entry flips', machines: [entry('a', true), entry('b', false)], activeId: 'b', expected: false },
    { what: 'option absent', machines: [entry('a')], activeId: 'a', expected: false },
    { what: 'option not a flag', machines: [entry('a', 'true')], activeId: 'a', expected: false },
    { what: 'active id names no entry', machines: [entry('a', true)], activeId: 'z', expected: false },
    { what: 'malformed entries', machines: [null, 3, entry('a', true)], activeId: 'a', expected: true },
  ];
  it.each(cases)('$what', ({ machines, activeId, expected }) => {
    expect(machineFlipX({ machines: { machines, activeId } })).toBe(expected);
  });
});
