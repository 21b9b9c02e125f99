import { describe, expect, it } from 'vitest';
import { bindEditor, NONE_ID, NONE_SMALL, type RawEditor } from './binding';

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
  const raw: RawEditor = {
    width: 10,
    height: 20,
    delete: () => { deleted = true; },
    objectsInRect: record('objectsInRect', () => { heap.set([3, 5]); return heap.subarray(0, 2); }),
    objectBounds: record('objectBounds', (id) => (id === 1 ? heap.subarray(0, 4) : undefined)),
    hitTest: record('hitTest', () => NONE_ID),
    duplicateSheet: record('duplicateSheet', (i) => (i === 0 ? 1 : NONE_SMALL)),
    setView: record('setView', () => undefined),
    renderItems: record('renderItems', () => '[{"id":3}]'),
    objectOrigin: record('objectOrigin', () => ''),
    loadSvg: record('loadSvg', () => undefined),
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
    expect(Array.from(ed.toPdf([]))).toEqual([37, 80]);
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
});
