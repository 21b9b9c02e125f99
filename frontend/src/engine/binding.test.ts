import { describe, expect, it } from 'vitest';
import { bindEditor, bindModule, ENGINE_STOPPED, NONE_ID, NONE_SMALL, type RawEditor, type RawModule } from './binding';
import { projectText, savedText } from '../store/latestRequest';

// A raw instance shaped like the emscripten binding: records in as JSON text,
// bulk results out as UTF-8 views into its heap, other heap views out,
// sentinels for "none". Any later call (takeError included) may reuse the
// bytes a bulk answer was in.
function rawEditor() {
  const heap = new Float64Array(8);
  const bytes = new Uint8Array(256);
  const bulk = (text: string) => {
    const { written } = new TextEncoder().encodeInto(text, bytes);
    return bytes.subarray(0, written);
  };
  const calls: { name: string; args: unknown[] }[] = [];
  const record = (name: string, answer: (...a: unknown[]) => unknown) =>
    (...args: unknown[]) => {
      calls.push({ name, args });
      return answer(...args);
    };
  let deleted = false;
  let failure: unknown;
  const raw: RawEditor = {
    takeError: () => {
      bytes.fill(0x20);
      const taken = failure;
      failure = undefined;
      return taken;
    },
    width: 10,
    height: 20,
    delete: () => { deleted = true; },
    objectsInRect: record('objectsInRect', () => { heap.set([3, 5]); return heap.subarray(0, 2); }),
    objectBounds: record('objectBounds', (id) => (id === 1 ? heap.subarray(0, 4) : undefined)),
    hitTest: record('hitTest', () => NONE_ID),
    duplicateSheet: record('duplicateSheet', (i) => (i === 0 ? 1 : NONE_SMALL)),
    setView: record('setView', (text) => {
      if (!String(text).startsWith('{')) failure = new Error('invalid type: string "x", expected a record');
    }),
    loadJson: record('loadJson', () => { failure = 'expected value at line 1 column 1'; }),
    renderItems: record('renderItems', () => bulk('[{"id":3,"name":"Étiquette ✂"}]')),
    layerTree: record('layerTree', () => bulk('[]')),
    objectSummaries: record('objectSummaries', () => bulk('[{"id":1}]\n[{"id":2,"name":"]\\n["},{"id":3}]\n[{"id":4}]')),
    nodes: record('nodes', () => bulk('[\n  [1,\n2],\n[3]\n]')),
    documentColors: record('documentColors', () => bulk('')),
    toJson: record('toJson', () => bulk('{"korvantile":2}')),
    processReport: record('processReport', () => bulk('')),
    sheetNames: record('sheetNames', () => '["A"]'),
    objectOrigin: record('objectOrigin', () => ''),
    loadSvg: record('loadSvg', () => undefined),
    setObjectPlot: record('setObjectPlot', () => undefined),
    toPdf: record('toPdf', () => new Uint8Array([37, 80])),
  };
  return { raw, heap, calls, isDeleted: () => deleted };
}

describe('bindEditor', () => {
  it('copies flat lists out of the heap', () => {
    const { raw, heap } = rawEditor();
    const ed = bindEditor(raw);
    const ids = ed.objectsInRect(0, 0, 1, 1, true);
    heap.fill(0);
    expect(ids).toBeInstanceOf(Float64Array);
    expect(Array.from(ids)).toEqual([3, 5]);
  });

  it.each([
    ['objectBounds(999)', (ed: ReturnType<typeof bindEditor>) => ed.objectBounds(999), undefined],
    ['hitTest with nothing there', (ed: ReturnType<typeof bindEditor>) => ed.hitTest(0, 0, 1), undefined],
    ['duplicateSheet(7)', (ed: ReturnType<typeof bindEditor>) => ed.duplicateSheet(7), undefined],
    ['duplicateSheet(0)', (ed: ReturnType<typeof bindEditor>) => ed.duplicateSheet(0), 1],
    ['an empty optional record', (ed: ReturnType<typeof bindEditor>) => ed.objectOrigin(1), undefined],
  ])('%s', (_what, call, expected) => {
    expect(call(bindEditor(rawEditor().raw))).toEqual(expected);
  });

  it('sends records as JSON text, parses bulk results and pads short calls', () => {
    const { raw, calls } = rawEditor();
    const ed = bindEditor(raw);
    ed.setView({ showGrid: true } as never);
    expect(ed.renderItems()).toEqual([{ id: 3, name: 'Étiquette ✂' }]);
    ed.loadSvg('<svg/>', 96, false);
    expect(calls[0].args).toEqual(['{"showGrid":true}']);
    expect(calls[2].args).toEqual(['<svg/>', 96, false, undefined]);
    ed.setObjectPlot(4, 'cut', null as never, 20);
    expect(calls[3].args).toEqual([4, 'cut', Number.NaN, 20, Number.NaN, Number.NaN]);
    expect(Array.from(ed.toPdf([]))).toEqual([37, 80]);
  });

  it.each([
    ['a bulk array', (ed: ReturnType<typeof bindEditor>) => ed.layerTree(), []],
    ['document text', (ed: ReturnType<typeof bindEditor>) => ed.toJson(), '{"korvantile":2}'],
    ['empty text', (ed: ReturnType<typeof bindEditor>) => ed.processReport('t', '1', 0), ''],
    ['an array in pieces', (ed: ReturnType<typeof bindEditor>) => ed.objectSummaries(),
      [{ id: 1 }, { id: 2, name: ']\n[' }, { id: 3 }, { id: 4 }]],
    ['an array with line breaks of its own', (ed: ReturnType<typeof bindEditor>) => ed.nodes(1), [[1, 2], [3]]],
    ['an empty answer for an array', (ed: ReturnType<typeof bindEditor>) => ed.documentColors(), []],
    ['records still given as text', (ed: ReturnType<typeof bindEditor>) => ed.sheetNames(), ['A']],
  ])('decodes %s before the next engine call', (_what, call, expected) => {
    expect(call(bindEditor(rawEditor().raw))).toEqual(expected);
  });

  it('throws the failure a call leaves, once', () => {
    const { raw } = rawEditor();
    const ed = bindEditor(raw);
    let thrown: unknown;
    try {
      ed.loadJson('x');
    } catch (e) {
      thrown = e;
    }
    expect(thrown).toBe('expected value at line 1 column 1');
    expect(() => ed.setView('x' as never)).toThrow(Error);
    expect(() => ed.setView({ showGrid: true } as never)).not.toThrow();
  });

  it('counts the calls that may change the document, failed ones too', () => {
    const ed = bindEditor(rawEditor().raw);
    ed.renderItems();
    ed.objectBounds(1);
    ed.toJson();
    ed.sheetNames();
    expect(ed.changeCount).toBe(0);
    ed.setView({ show3d: true } as never);
    ed.setObjectPlot(1, 'cut', 0, 0, 0, 0);
    expect(() => ed.loadJson('x')).toThrow();
    expect(ed.changeCount).toBe(3);
  });

  it('refuses a method the module does not offer, naming it', () => {
    const ed = bindEditor(rawEditor().raw);
    expect(() => ed.objectsWithColor('#000')).toThrow('The engine module has no method objectsWithColor.');
    expect(() => ed.textMeta(1)).toThrow('The engine module has no method textMeta.');
  });

  it('refuses calls on a released instance', () => {
    const made = rawEditor();
    const ed = bindEditor(made.raw);
    ed.free();
    expect(made.isDeleted()).toBe(true);
    expect(() => ed.width).toThrow();
    expect(() => ed.renderItems()).toThrow();
  });

  it('binds the module model slicer by its table', () => {
    const loaded: unknown[] = [];
    class ModelSlicer {
      load(bytes: Uint8Array, kind: string) {
        loaded.push([Array.from(bytes), kind]);
        return '{"triangles":1}';
      }
      delete() {}
    }
    const module = { Editor: class {}, ModelSlicer, core_version: () => '1.2.9' } as unknown as RawModule;
    const slicer = bindModule(module).createModelSlicer();
    expect(slicer.load(new Uint8Array([1]), 'stl')).toEqual({ triangles: 1 });
    expect(loaded).toEqual([[[1], 'stl']]);
    slicer.free();
    expect(() => slicer.clear()).toThrow();
  });
});

// A module whose editors answer project text until the test makes one abort
// (as an engine that cannot have the memory it asks for does).
function stoppingModule() {
  let abortNext = false;
  const raws: { calls: string[]; released: number }[] = [];
  class Editor {
    width = 10;
    height = 10;
    private text = '{"korvantile":2,"sheets":[]}';
    private readonly log = { calls: [] as string[], released: 0 };
    constructor() { raws.push(this.log); }
    private call(name: string) {
      this.log.calls.push(name);
      if (abortNext) {
        abortNext = false;
        throw new WebAssembly.RuntimeError('Aborted(). Build with -s ASSERTIONS=1 for more info.');
      }
    }
    takeError() { return undefined; }
    releaseBulk() { this.log.released += 1; }
    loadJson(t: string) { this.call('loadJson'); this.text = t; }
    loadJsonBytes(pieces: Uint8Array[]) {
      this.call('loadJsonBytes');
      this.text = pieces.map((p) => new TextDecoder().decode(p)).join('');
    }
    toJsonCompactChunks() {
      this.call('toJsonCompactChunks');
      const bytes = new TextEncoder().encode(this.text);
      return [bytes.slice(0, 5), bytes.slice(5)];
    }
    toJsonCompact() { this.call('toJsonCompact'); return new TextEncoder().encode(this.text); }
    toJsonChunks() { this.call('toJsonChunks'); return [new TextEncoder().encode(this.text)]; }
    private reading = { number: 0, at: 0 };
    openTextSlices() { this.call('openTextSlices'); this.reading = { number: this.reading.number + 1, at: 0 }; return this.reading.number; }
    textSlice(_n: number, most: number) {
      this.call('textSlice');
      const bytes = new TextEncoder().encode(this.text).subarray(this.reading.at, this.reading.at + most);
      this.reading.at += bytes.length;
      return bytes;
    }
    translateObject() { this.call('translateObject'); }
    /** Stands for an edit that leaves the project text `t`. */
    setBackground(t: string) { this.call('setBackground'); this.text = t; }
    renderItems() { this.call('renderItems'); return '[]'; }
    delete() {}
  }
  const module = { Editor, ModelSlicer: class {}, core_version: () => '1' } as unknown as RawModule;
  return { engine: bindModule(module), raws, abortNext: () => { abortNext = true; } };
}

describe('an engine that stops', () => {
  it('says so once for every editor, and calls it no more', () => {
    const { engine, raws, abortNext } = stoppingModule();
    const a = engine.createEditor(10, 10), b = engine.createEditor(10, 10);
    expect(engine.stopped?.()).toBeUndefined();
    abortNext();
    expect(() => b.translateObject(1, 2, 3)).toThrow(ENGINE_STOPPED);
    expect(engine.stopped?.()).toBe(ENGINE_STOPPED);
    const before = raws[0].calls.length;
    expect(() => a.renderItems()).toThrow(ENGINE_STOPPED);
    expect(() => a.toJsonCompact()).toThrow(ENGINE_STOPPED);
    expect(raws[0].calls.length).toBe(before);
  });

  it.each([
    ['opened', (ed: ReturnType<ReturnType<typeof stoppingModule>['engine']['createEditor']>, text: string) => ed.loadJson(text)],
    ['written', (ed: ReturnType<ReturnType<typeof stoppingModule>['engine']['createEditor']>, text: string) => {
      ed.loadJson(text);
      ed.translateObject(2, 1, 1);
      ed.toJsonCompact();
    }],
    ['opened from bytes in pieces', (ed: ReturnType<ReturnType<typeof stoppingModule>['engine']['createEditor']>,
      text: string) => {
      const bytes = new TextEncoder().encode(text);
      ed.loadJsonBytes([bytes.subarray(0, 3), bytes.subarray(3)]);
    }],
    ['handed over in pieces', (ed: ReturnType<ReturnType<typeof stoppingModule>['engine']['createEditor']>,
      text: string) => {
      ed.loadJson(text);
      ed.translateObject(2, 1, 1);
      ed.toJsonCompactChunks();
    }],
    ['read in slices', (ed: ReturnType<ReturnType<typeof stoppingModule>['engine']['createEditor']>, text: string) => {
      ed.loadJson('{"korvantile":2,"sheets":[]}');
      // An edit after which the engine's text is `text`; only the reading gives it.
      ed.setBackground(text);
      const reading = ed.openTextSlices();
      while (ed.textSlice(reading, 7).length) { /* read on */ }
    }],
  ])('keeps the text a tab last %s, for saving and autosave after a stop', async (_how, use) => {
    const { engine, abortNext } = stoppingModule();
    const tabs = [engine.createEditor(10, 10), engine.createEditor(10, 10)];
    const texts = tabs.map((_, i) => `{"korvantile":2,"sheets":[{"name":"Tab ${i}","doc":{"layers":[],"next_id":1}}]}`);
    tabs.forEach((ed, i) => use(ed, texts[i]));
    abortNext();
    expect(() => tabs[0].renderItems()).toThrow(ENGINE_STOPPED);
    for (const [i, ed] of tabs.entries()) {
      expect(await savedText(ed).text()).toBe(texts[i]);
      expect(await projectText(ed).doc.text()).toBe(texts[i]);
    }
  });

  it('lets a large bulk answer go once it is copied', () => {
    const { engine, raws } = stoppingModule();
    const ed = engine.createEditor(10, 10);
    ed.toJsonCompact();
    expect(raws[0].released).toBe(0);
    ed.loadJson(`{"name":"${'A'.repeat(2 << 20)}"}`);
    const bytes = ed.toJsonCompact();
    expect(bytes.length).toBeGreaterThan(2 << 20);
    expect(raws[0].released).toBe(1);
  });
});
