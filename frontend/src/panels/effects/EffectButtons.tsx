import type { EditorStore } from '../../store/editorStore';

type Made = number | ArrayLike<number> | undefined;

/**
 * "Remove" and "Convert to paths" of an effect tab: each acts on every
 * target and commits once; the new objects become the selection.
 */
export function EffectButtons({ store, ids, clear, bake }: { store: EditorStore; ids: readonly number[];
  clear?: (id: number) => void; bake: (id: number) => Made }) {
  const convert = () => {
    const made: number[] = [];
    for (const id of ids) {
      const out = bake(id);
      if (typeof out === 'number') made.push(out);
      else if (out) made.push(...Array.from(out));
    }
    store.bump();
    if (made.length) store.setSelection(made);
  };
  return (
    <div className="pm-button-row">
      {clear && (
        <button type="button" onClick={() => {
          for (const id of ids) clear(id);
          store.bump();
        }}>Remove</button>
      )}
      <button type="button" onClick={convert}>Convert to paths</button>
    </div>
  );
}
