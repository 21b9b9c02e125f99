import { describe, expect, it } from 'vitest';
import { ImportCancelled, isImportCancelled } from '../engine/importClient';
import type { ImportJob } from '../engine/importMessages';
import { createStandInEngine } from '../engine/standIn';
import { EditorStore } from './editorStore';
import { Prefs } from './prefs';
import { makeStore, MemoryStorage } from './testing';

function names(store: ReturnType<typeof makeStore>['store']) {
  return store.getState().projects.map((p) => p.name);
}

describe('boot', () => {
  it('opens exactly one clean untitled 1152 x 1152 project', () => {
    const { store } = makeStore();
    const s = store.getState();
    expect(names(store)).toEqual(['Untitled 1']);
    expect(s.activeProject).toBe(0);
    expect(s.projects[0].dirty).toBe(false);
    expect([store.editor.width, store.editor.height]).toEqual([1152, 1152]);
    expect(s.showStart).toBe(true);
    expect(s.sheetNames).toEqual(['Artboard 1']);
  });
});

describe('closeProject', () => {
  // Tabs are opened as Untitled 1..count; `active` is made active first.
  const cases = [
    { what: 'only tab', count: 1, active: 0, close: 0, expected: 0, names: ['Untitled 2'] },
    { what: 'tab before the active one', count: 3, active: 2, close: 0, expected: 1,
      names: ['Untitled 2', 'Untitled 3'] },
    { what: 'the active last tab', count: 3, active: 2, close: 2, expected: 1,
      names: ['Untitled 1', 'Untitled 2'] },
    { what: 'the active middle tab', count: 3, active: 1, close: 1, expected: 1,
      names: ['Untitled 1', 'Untitled 3'] },
    { what: 'tab after the active one', count: 3, active: 0, close: 2, expected: 0,
      names: ['Untitled 1', 'Untitled 2'] },
    { what: 'an index out of range', count: 2, active: 1, close: 5, expected: 1,
      names: ['Untitled 1', 'Untitled 2'] },
  ];
  it.each(cases)('$what', ({ count, active, close, expected, names: after }) => {
    const { store } = makeStore();
    for (let i = 1; i < count; i++) store.newProject(1152, 1152);
    store.selectProject(active);
    const activeDoc = store.getState().projects[active].editor;
    store.closeProject(close);
    expect(store.getState().activeProject).toBe(expected);
    expect(names(store)).toEqual(after);
    if (close < active) expect(store.editor).toBe(activeDoc);
  });

  it('frees the closed document only after the next screen update', () => {
    const { store } = makeStore();
    const closed = store.editor;
    store.closeProject(0);
    expect(() => closed.width).not.toThrow();
    expect(store.pendingFrees).toBe(1);
    store.releaseClosed();
    expect(() => closed.width).toThrow();
  });

  it('never reuses project ids or untitled numbers', () => {
    const { store } = makeStore();
    store.closeProject(0);
    store.closeProject(0);
    store.newProject(100, 100);
    const s = store.getState();
    expect(s.projects.map((p) => p.id)).toEqual([3, 4]);
    expect(names(store)).toEqual(['Untitled 3', 'Untitled 4']);
  });
});

describe('selection', () => {
  function withObjects() {
    const made = makeStore();
    const ed = made.store.editor;
    const ids = [ed.addRect(0, 0, 10, 10), ed.addRect(20, 0, 10, 10), ed.addRect(40, 0, 10, 10)];
    ed.setObjectLocked(ids[1], true);
    made.store.bump();
    return { ...made, ids };
  }

  it('setSelection drops locked ids and makes the last remaining primary', () => {
    const { store, ids } = withObjects();
    store.setSelection([ids[2], ids[0], ids[1]]);
    expect(store.getState().selectedIds).toEqual([ids[2], ids[0]]);
    expect(store.getState().selectedId).toBe(ids[0]);
    store.setSelection([ids[1]]);
    expect(store.getState().selectedIds).toEqual([]);
    expect(store.getState().selectedId).toBeNull();
  });

  it('toggleSelected adds unlocked ids, ignores locked ones and removes selected ones', () => {
    const { store, ids } = withObjects();
    const steps: [number, number[], number | null][] = [
      [ids[0], [ids[0]], ids[0]],
      [ids[1], [ids[0]], ids[0]],
      [ids[2], [ids[0], ids[2]], ids[2]],
      [ids[2], [ids[0]], ids[0]],
      [ids[0], [], null],
    ];
    for (const [id, selected, primary] of steps) {
      store.toggleSelected(id);
      expect(store.getState().selectedIds).toEqual(selected);
      expect(store.getState().selectedId).toBe(primary);
    }
  });

  it('setSelectedId with a locked id selects nothing', () => {
    const { store, ids } = withObjects();
    store.setSelectedId(ids[0]);
    store.setSelectedId(ids[1]);
    expect(store.getState().selectedIds).toEqual([]);
  });

  it('drops an object locked after selection at the next update', () => {
    const { store, ids } = withObjects();
    store.setSelection([ids[0], ids[2]]);
    store.editor.setObjectLocked(ids[2], true);
    store.refresh();
    expect(store.getState().selectedIds).toEqual([ids[0]]);
    expect(store.getState().selectedId).toBe(ids[0]);
  });

  it.each([
    { what: 'a deleted primary with nothing else selected', select: [] as number[], primary: 0, remove: [0],
      ids: [] as number[], after: null as number | null, nodesKept: false },
    { what: 'every deleted id of several', select: [0, 2], primary: 2, remove: [0, 2], ids: [], after: null,
      nodesKept: false },
    { what: 'a deleted primary among kept ids', select: [0, 2], primary: 2, remove: [2], ids: [0], after: 0,
      nodesKept: false },
    { what: 'a deleted other id', select: [0, 2], primary: 2, remove: [0], ids: [2], after: 2, nodesKept: true },
  ])('after a revision drops $what, and the node selection with a dropped primary', (c) => {
    const { store, ids } = withObjects();
    if (c.select.length) store.setSelection(c.select.map((k) => ids[k]));
    else store.setSelectedId(ids[c.primary]);
    store.setNodeSel({ si: 0, ai: 1 });
    for (const k of c.remove) store.editor.removeObject(ids[k]);
    store.bump();
    const s = store.getState();
    expect(s.selectedIds).toEqual(c.ids.map((k) => ids[k]));
    expect(s.selectedId).toBe(c.after === null ? null : ids[c.after]);
    expect(s.nodeSel).toEqual(c.nodesKept ? { si: 0, ai: 1 } : null);
    expect(s.nodeSelIds.length).toBe(c.nodesKept ? 1 : 0);
  });

  it('drops a selected object that no longer exists at the next update', () => {
    const { store, ids } = withObjects();
    store.setSelection([ids[0], ids[1]]);
    store.editor.removeObject(ids[1]);
    store.refresh();
    expect(store.getState().selectedIds).toEqual([ids[0]]);
    expect(store.getState().selectedId).toBe(ids[0]);
  });
});

describe('undo and redo', () => {
  it('do nothing while the 3-D model panel is open', () => {
    const { store } = makeStore();
    store.editor.addRect(0, 0, 5, 5);
    store.bump();
    store.markSaved();
    store.openModelPanel('/m.stl');
    store.undo();
    expect(store.editor.canUndo()).toBe(true);
    expect(store.getState().projects[0].dirty).toBe(false);
    store.closeModelPanel();
    store.undo();
    expect(store.editor.canUndo()).toBe(false);
    expect(store.getState().projects[0].dirty).toBe(true);
  });

  it('clear the selection only when the engine did something', () => {
    const { store } = makeStore();
    const id = store.editor.addRect(0, 0, 5, 5);
    store.bump();
    store.markSaved();
    store.setSelectedId(id);
    store.redo();
    expect(store.getState().selectedIds).toEqual([id]);
    expect(store.getState().projects[0].dirty).toBe(false);
    store.undo();
    expect(store.getState().selectedIds).toEqual([]);
  });
});

describe('openProject', () => {
  it('refuses bytes of a text kind and adds no tab', async () => {
    const { store } = makeStore();
    await expect(store.openProject('/a/b.dxf', new Uint8Array([1]), 'dxf')).rejects.toBe('A dxf file is read as text, not bytes.');
    expect(store.getState().projects).toHaveLength(1);
  });

  it('passes a loader failure on unchanged and keeps the tabs', async () => {
    const { store } = makeStore();
    const thrown = await store.openProject('/x/broken.kv', 'not json', 'kv').catch((e: unknown) => e);
    expect(typeof thrown).toBe('string');
    expect(store.getState().projects).toHaveLength(1);
  });

  it('opens a project file clean with its path and an import dirty without one', async () => {
    const { store } = makeStore();
    const json = store.editor.toJson();
    await store.openProject('C:\\work\\sign.kv', json, 'kv');
    await store.openProject('/tmp/logo.svg', '<svg width="10"></svg>', 'svg');
    const [, project, imported] = store.getState().projects;
    expect([project.name, project.docPath, project.dirty]).toEqual(['sign.kv', 'C:\\work\\sign.kv', false]);
    expect([imported.name, imported.docPath, imported.dirty]).toEqual(['Untitled 2', null, true]);
    expect(store.getState().activeProject).toBe(2);
    expect(store.getState().showStart).toBe(false);
  });

  it('imports away from the page\'s engine, showing the import until it ends', async () => {
    const storage = new MemoryStorage({ svgImportDpi: '72', fitArtboardToSvg: 'true' });
    const engine = createStandInEngine();
    const jobs: ImportJob[] = [];
    const shown: unknown[] = [];
    let finish: (imported: { project: string }) => void = () => {};
    let started: () => void = () => {};
    const store = new EditorStore(engine, { prefs: new Prefs(() => storage), importFile: (job, options) => {
      jobs.push(job);
      started = () => options.onStarted?.();
      return new Promise((resolve) => { finish = resolve; });
    } });
    const project = store.editor.toJson();
    store.subscribe(() => shown.push(store.getState().importing));
    const opening = store.openProject('/w/logo.svg', '<svg/>', 'svg');
    expect(jobs).toEqual([{ kind: 'svg', content: '<svg/>', fileName: 'logo.svg', width: 1152, height: 1152, svgDpi: 72,
      fitArtboard: true }]);
    started();
    finish({ project });
    await opening;
    expect(shown).toEqual([{ id: 1, name: 'logo.svg', reading: false }, { id: 1, name: 'logo.svg', reading: true }, null,
      null]);
    expect(store.getState().projects).toHaveLength(2);
  });

  it('a cancelled or failed import adds no tab and leaves the other tabs as they were', async () => {
    const engine = createStandInEngine();
    const storage = new MemoryStorage();
    const store = new EditorStore(engine, { prefs: new Prefs(() => storage), importFile: (_job, { signal }) =>
      new Promise((_, reject) => signal?.addEventListener('abort', () => reject(new ImportCancelled()))) });
    store.editor.addRect(0, 0, 10, 10);
    store.bump();
    const before = store.editor.toJson();
    const opening = store.openProject('/w/hang.eps', new Uint8Array([37, 33]), 'eps').catch((e: unknown) => e);
    expect(store.getState().importing?.name).toBe('hang.eps');
    store.cancelImport();
    expect(isImportCancelled(await opening)).toBe(true);
    expect(store.getState().importing).toBeNull();
    expect(store.getState().projects).toHaveLength(1);
    expect(store.editor.toJson()).toBe(before);

    const { store: other } = makeStore();
    const failed = await other.openProject('/w/notes.dxf', 'shopping list', 'dxf').catch((e: unknown) => e);
    expect(typeof failed).toBe('string');
    expect(other.getState().projects).toHaveLength(1);
  });
});

describe('restoreProjects', () => {
  it('answers false and keeps the tabs when nothing loads', () => {
    const { store } = makeStore();
    const before = store.getState().projects;
    expect(store.restoreProjects([{ docPath: null, doc: 'x' }, { docPath: '/a.kv', doc: '{' }])).toBe(false);
    expect(store.getState().projects).toBe(before);
    expect(store.pendingFrees).toBe(0);
  });

  it('replaces the tabs by the readable snapshots, dirty and in order', () => {
    const { store } = makeStore();
    const doc = store.editor.toJson();
    expect(store.restoreProjects([{ docPath: '/p/one.kv', doc }, { docPath: null, doc: 'x' },
      { docPath: null, doc }])).toBe(true);
    const s = store.getState();
    expect(s.projects.map((p) => [p.name, p.dirty])).toEqual([['one.kv', true], ['Untitled 2', true]]);
    expect(s.activeProject).toBe(0);
    expect(store.pendingFrees).toBe(1);
  });
});

describe('restoreProjects beside the open tabs', () => {
  // What is open before the recovered '/p/one.kv' and an untitled document come back, and the tabs after
  // (name, dirty); the first recovered tab is active. A tab only gives way when it holds nothing of its own.
  type Store = ReturnType<typeof makeStore>['store'];
  const cases: { what: string; before: (store: Store, doc: string) => Promise<unknown> | void;
    tabs: [string, boolean][]; freed: number }[] = [
    { what: 'a file named at start beside the untouched start tab',
      before: (store, doc) => store.openProject('/w/named.kv', doc, 'kv'),
      tabs: [['named.kv', false], ['one.kv', true], ['Untitled 2', true]], freed: 1 },
    { what: 'an edited untitled tab', before: (store) => store.bump(),
      tabs: [['Untitled 1', true], ['one.kv', true], ['Untitled 2', true]], freed: 0 },
    { what: 'a clean tab of the recovered file', before: (store, doc) => store.openProject('/p/one.kv', doc, 'kv'),
      tabs: [['one.kv', true], ['Untitled 2', true]], freed: 2 },
    { what: 'an edited tab of the recovered file', before: async (store, doc) => {
      await store.openProject('/p/one.kv', doc, 'kv');
      store.bump();
    }, tabs: [['one.kv', true], ['one.kv', true], ['Untitled 2', true]], freed: 1 },
  ];
  it.each(cases)('keeps $what', async ({ before, tabs, freed }) => {
    const { store } = makeStore();
    const doc = store.editor.toJson();
    await before(store, doc);
    const kept = store.getState().projects.filter((p) => p.dirty || p.docPath === '/w/named.kv').map((p) => p.editor);
    expect(store.restoreProjects([{ docPath: '/p/one.kv', doc }, { docPath: null, doc }])).toBe(true);
    const s = store.getState();
    expect(s.projects.map((p) => [p.name, p.dirty])).toEqual(tabs);
    expect(s.projects[s.activeProject].docPath).toBe('/p/one.kv');
    expect(s.projects.filter((p) => kept.includes(p.editor))).toHaveLength(kept.length);
    expect(store.pendingFrees).toBe(freed);
    expect(s.showStart).toBe(false);
  });
});

describe('moveProject', () => {
  it('keeps the same project active', () => {
    const { store } = makeStore();
    store.newProject(10, 10);
    store.newProject(10, 10);
    store.selectProject(1);
    store.moveProject(0, 2);
    expect(names(store)).toEqual(['Untitled 2', 'Untitled 3', 'Untitled 1']);
    expect(store.getState().projects[store.getState().activeProject].name).toBe('Untitled 2');
  });
});

describe('preference-backed values', () => {
  it.each([
    [0, 96], [-3, 96], [Number.NaN, 96], [Number.POSITIVE_INFINITY, 96], [300, 300], [72.5, 72.5],
  ])('setSvgImportDpi(%s) stores %s', (given, stored) => {
    const { store, storage } = makeStore();
    store.setSvgImportDpi(given);
    expect(store.getState().svgImportDpi).toBe(stored);
    expect(storage.pref('svgImportDpi')).toBe(String(stored));
  });

  it.each([
    [0.01, 0.125], [0, 0.125], [100, 16], [Number.NaN, 1], [Number.NEGATIVE_INFINITY, 1], [2, 2],
  ])('setGridFactor(%s) gives %s and becomes the default of new documents', (given, clamped) => {
    const { store, storage } = makeStore();
    store.setGridFactor(given);
    expect(store.getState().projects[0].view.gridFactor).toBe(clamped);
    expect(storage.pref('gridFactor')).toBe(String(clamped));
    store.newProject(10, 10);
    expect(store.getState().projects[1].view.gridFactor).toBe(clamped);
  });

  it.each([
    ['0.01', 0.125], ['40', 16], ['abc', 1], ['-2', 1], ['4', 4],
  ])('a stored grid factor %s reads as %s', (stored, factor) => {
    const { store } = makeStore({ gridFactor: stored });
    expect(store.getState().projects[0].view.gridFactor).toBe(factor);
  });

  it('reads stored values through their clamps and defaults', () => {
    const { store } = makeStore({
      autosaveInterval: '999', polygonSides: '2.6', starPoints: '7.4', iconSize: 'huge',
      fillColor: 'none', strokeColor: 'red', theme: 'x', unit: 'mm',
    });
    const s = store.getState();
    expect([s.autosaveInterval, s.polygonSides, s.starPoints, s.iconSize]).toEqual([60, 3, 7, 'small']);
    expect([s.fillColor, s.strokeColor, s.theme]).toEqual([null, '#000000', 'dark']);
    expect(store.unit).toBe('mm');
  });

  it('normalises arrow defaults', () => {
    const { store } = makeStore();
    store.setArrowDefaults({ headWidth: 0.5, shaftWidth: 30, headAngle: 90 });
    expect(store.getState().arrowDefaults).toEqual({ headWidth: 1, shaftWidth: 1, headLength: 48, headAngle: 75 });
  });
});

describe('view of the active project', () => {
  it('marks the document dirty for the grid but not for the fill display', () => {
    const { store } = makeStore();
    store.toggleFill();
    expect(store.getState().projects[0].dirty).toBe(false);
    expect(store.getState().showFill).toBe(false);
    store.toggleGrid();
    expect(store.getState().projects[0].dirty).toBe(true);
    expect(store.editor.view()?.showGrid).toBe(true);
  });

  it('forces 3-D off while it is not enabled and flattens views when it is switched off', () => {
    const { store } = makeStore();
    store.toggle3d();
    expect(store.show3d).toBe(false);
    expect(store.editor.view()?.show3d).toBe(false);
    store.setEnable3d(true);
    store.setCamera(20, 30);
    store.setTool('orbit');
    store.markSaved();
    expect(store.editor.view()?.show3d).toBe(true);
    store.setEnable3d(false);
    expect(store.show3d).toBe(false);
    expect(store.editor.view()?.show3d).toBe(false);
    expect(store.getState().tool).toBe('select');
    expect(store.getState().projects[0].dirty).toBe(false);
  });

  it('ignores a camera with a non-finite angle', () => {
    const { store } = makeStore();
    store.setCamera(Number.NaN, 3);
    expect(store.getState().projects[0].view.camTilt).toBe(0);
    expect(store.getState().projects[0].dirty).toBe(false);
  });

  it('gives guides fresh store ids and sends them to the engine without them', () => {
    const { store } = makeStore();
    store.addGuide('h', 10);
    store.addLineGuides([{ a: [0, 0], b: [5, 5] }]);
    const guides = store.getState().projects[0].view.guides;
    expect(guides.map((g) => g.id)).toEqual([1, 2]);
    expect(store.editor.view()?.guides).toEqual([{ kind: 'h', pos: 10 }, { kind: 'line', a: [0, 0], b: [5, 5] }]);
    store.removeGuide(1);
    store.syncFromEditor();
    expect(store.getState().projects[0].view.guides).toEqual([{ id: 3, kind: 'line', a: [0, 0], b: [5, 5] }]);
  });

  it('fits the artboard to the artwork', () => {
    const { store } = makeStore();
    expect(store.fitArtboardToArtwork()).toBe(false);
    store.editor.addRect(100, 50, 20, 10);
    store.editor.addRect(110, 70, 30, 5);
    expect(store.fitArtboardToArtwork()).toBe(true);
    expect([store.editor.width, store.editor.height]).toEqual([40, 25]);
    expect(Array.from(store.editor.selectionBounds([]) ?? [])).toEqual([0, 0, 40, 25]);
  });
});

describe('tools and modes', () => {
  it('remembers the previous tool', () => {
    const { store } = makeStore();
    store.setTool('pen');
    store.setTool('pen');
    store.setTool('rect');
    store.restorePreviousTool();
    expect(store.getState().tool).toBe('pen');
  });

  it('closing the array panel ends its path pick; closing the cut check clears its heat map', () => {
    const { store } = makeStore();
    store.setArrayOpen(true, 'path');
    store.setPickArrayPath(true);
    store.setArrayOpen(false);
    expect([store.getState().arrayType, store.getState().pickArrayPath]).toEqual(['path', false]);
    store.setCutHeat({ spots: 1 });
    store.setDialogOpen('cutCheckOpen', false);
    expect(store.getState().cutHeat).toBeNull();
  });

  it('weed lines start only when the engine gives the box', () => {
    const { store } = makeStore();
    expect(store.startWeedLines(3, [1], 2)).toBe(false);
    expect(store.getState().weedSession).toBeNull();
  });
});

describe('paint', () => {
  it('sets the default without targets and paints the selection with them', () => {
    const { store, storage } = makeStore();
    store.setPaint('fill', null, false);
    expect(storage.pref('fillColor')).toBe('none');
    expect(store.getState().projects[0].dirty).toBe(false);
    const id = store.editor.addRect(0, 0, 4, 4);
    store.setSelectedId(id);
    store.setPaint('stroke', '#ff0000', true);
    expect(store.getState().strokeColor).toBe('#ff0000');
    expect(store.getState().projects[0].dirty).toBe(true);
    expect(store.editor.canUndo()).toBe(true);
  });

  it('swaps the defaults when nothing is selected', () => {
    const { store } = makeStore();
    store.swapPaint();
    expect([store.getState().fillColor, store.getState().strokeColor]).toEqual(['#000000', '#cccccc']);
  });
});

describe('sheets', () => {
  it('marks the project dirty and clears the selection when the engine accepts', () => {
    const { store } = makeStore();
    const id = store.editor.addRect(0, 0, 1, 1);
    store.setSelectedId(id);
    store.addSheet(100, 100);
    const s = store.getState();
    expect([s.activeSheet, s.sheetNames, s.selectedIds, s.projects[0].dirty])
      .toEqual([1, ['Artboard 1', 'Artboard 2'], [], true]);
    store.markSaved();
    store.renameSheet(0, '   ');
    store.removeSheet(7);
    expect(store.getState().projects[0].dirty).toBe(false);
  });
});

describe('camera pivot and default paint', () => {
  it('pivots on the centre of the selection and clears the pin', () => {
    const { store } = makeStore();
    store.pivotOnSelection();
    expect(store.hasPinnedPivot).toBe(false);
    const a = store.editor.addRect(0, 0, 10, 10);
    const b = store.editor.addRect(30, 20, 10, 10);
    store.setSelection([a, b]);
    store.pivotOnSelection();
    expect(store.getState().projects[0].view.camPivot).toEqual([20, 15]);
    expect(store.editor.view()?.camPivot).toEqual([20, 15]);
    store.clearPivot();
    expect(store.hasPinnedPivot).toBe(false);
  });

  it('gives a new object the default fill and a 0.25 px stroke, or none', () => {
    const { store } = makeStore({ fillColor: 'none', strokeColor: '#ff0000' });
    const id = store.editor.addRect(0, 0, 1, 1);
    store.applyDefaultPaint(id);
    const item = store.editor.renderItems()[0];
    expect(item.fill).toBeUndefined();
    expect(item.stroke?.color).toBe('#ff0000');
  });
});

describe('project paths and tabs', () => {
  it('names a tab after its path and marks tabs saved', () => {
    const { store } = makeStore();
    store.newProject(10, 10);
    store.setDocPath('/home/ann/Signs/shop.kv');
    expect([store.docPath, store.getState().projects[1].name]).toEqual(['/home/ann/Signs/shop.kv', 'shop.kv']);
    store.toggleGrid();
    expect(store.isDirty).toBe(true);
    store.markProjectSaved(0, 'C:\\work\\first.kv');
    const [first, second] = store.getState().projects;
    expect([first.name, first.docPath, first.dirty, second.dirty]).toEqual(['first.kv', 'C:\\work\\first.kv', false, true]);
  });

  it.each([-1, 1, 5, Number.NaN])('ignores selectProject(%s) with one other tab active', (i) => {
    const { store } = makeStore();
    store.newProject(10, 10);
    const id = store.editor.addRect(0, 0, 1, 1);
    store.setSelectedId(id);
    const revision = store.getState().revision;
    store.selectProject(i);
    expect([store.getState().activeProject, store.getState().selectedIds, store.getState().revision])
      .toEqual([1, [id], revision]);
  });
});

describe('docChange', () => {
  // Views that read the engine follow `docChange`: it moves with engine
  // edits and tab switches, never with selection, tools or dialog flags.
  it('moves only when the active document may have changed', () => {
    const { store } = makeStore();
    store.newProject(1152, 1152);
    const id = store.editor.addRect(10, 10, 50, 50);
    store.bump();
    const stamp = () => store.getState().docChange;
    const cases: { what: string; act: () => void; moves: boolean }[] = [
      { what: 'a selection', act: () => store.setSelectedId(id), moves: false },
      { what: 'a tool', act: () => store.setTool('pen'), moves: false },
      { what: 'a dialog flag', act: () => store.setDialogOpen('nestOpen', true), moves: false },
      { what: 'the default paint', act: () => store.setActivePaint('stroke'), moves: false },
      { what: 'an engine edit', act: () => { store.editor.translateObject(id, 5, 0); store.bump(); }, moves: true },
      { what: 'a refresh after a preview edit', act: () => { store.editor.translateObject(id, 1, 0); store.refresh(); },
        moves: true },
      { what: 'another tab', act: () => store.selectProject(0), moves: true },
      { what: 'a refresh with nothing edited', act: () => store.refresh(), moves: false },
    ];
    for (const c of cases) {
      const before = stamp();
      c.act();
      expect({ what: c.what, moved: stamp() !== before }).toEqual({ what: c.what, moved: c.moves });
    }
  });
});
