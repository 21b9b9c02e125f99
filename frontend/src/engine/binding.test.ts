import { describe, expect, it } from 'vitest';
import { bindEditor, bindModule, NONE_ID, NONE_SMALL, type RawEditor, type RawModule } from './binding';

// A raw instance shaped like the emscripten binding: records in as JSON text,
// bulk results out as JSON text, heap views out, sentinels for "none".
function rawEditor() {
  const heap = new Float64Array(8);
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
    renderItems: record('renderItems', () => '[{"id":3}]'),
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
    expect(ed.renderItems()).toEqual([{ id: 3 }]);
    ed.loadSvg('<svg/>', 96, false);
    expect(calls[0].args).toEqual(['{"showGrid":true}']);
    expect(calls[2].args).toEqual(['<svg/>', 96, false, undefined]);
    ed.setObjectPlot(4, 'cut', null as never, 20);
    expect(calls[3].args).toEqual([4, 'cut', Number.NaN, 20, Number.NaN, Number.NaN]);
    expect(Array.from(ed.toPdf([]))).toEqual([37, 80]);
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

  it('answers neutral results for methods the module does not offer', () => {
    const ed = bindEditor(rawEditor().raw);
    expect(ed.layerTree()).toEqual([]);
    expect(ed.isLocked(1)).toBe(false);
    expect(ed.textMeta(1)).toBeUndefined();
  });

  it('refuses calls on a released instance', () => {
    const made = rawEditor();
    const ed = bindEditor(made.raw);
    ed.free();
    expect(made.isDeleted()).toBe(true);
    expect(() => ed.width).toThrow();
    expect(() => ed.renderItems()).toThrow();
  });

  it('binds a model slicer, neutral when the module has none', () => {
    const module = { Editor: class {}, core_version: () => '1.2.9' } as unknown as RawModule;
    const slicer = bindModule(module).createModelSlicer();
    expect(slicer.load(new Uint8Array([1]), 'stl')).toEqual({});
    slicer.free();
    expect(() => slicer.clear()).toThrow();
  });
});
