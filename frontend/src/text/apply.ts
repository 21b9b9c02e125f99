// Every change of a text's meta is outlined natively and stored with its
// outline; only the newest change's answer is kept.
import { failureText } from '../bridge/invoke';
import { textOutline } from '../bridge/commands';
import type { EditorStore } from '../store/editorStore';
import { NewestRequest } from '../store/latestRequest';
import { metaRecord, outlineKey, outlineRequest, type TextMeta } from './meta';

type TextStore = Pick<EditorStore, 'editor' | 'bump' | 'refresh'>;

export function outlineOf(meta: TextMeta): Promise<string> {
  const { req, layout, distort } = outlineRequest(meta);
  return textOutline(req, layout, distort);
}

/** Outlines the meta and stores it on the text; a failure rejects with its sentence. */
export async function applyTextMeta(store: TextStore, id: number, meta: TextMeta): Promise<void> {
  let d: string;
  try {
    d = await outlineOf(meta);
  } catch (e) {
    throw failureText(e);
  }
  store.editor.updateText(id, metaRecord(meta), d);
}

/**
 * One consumer's changes (a panel's): each is sent at once, an older answer
 * is dropped, and the newest is stored, committed or only redrawn.
 */
export class TextChanges {
  private commitNext = false;
  private target: { id: number; meta: TextMeta } | null = null;
  private readonly newest: NewestRequest<string>;

  constructor(private readonly store: () => TextStore, private readonly failed: (sentence: string | null) => void) {
    this.newest = new NewestRequest<string>((r) => {
      const t = this.target;
      if (!t) return;
      if (!r.ok) {
        this.failed(failureText(r.error));
        return;
      }
      const s = this.store();
      try {
        s.editor.updateText(t.id, metaRecord(t.meta), r.value);
      } catch (e) {
        this.failed(failureText(e));
        return;
      }
      this.failed(null);
      if (this.commitNext) s.bump();
      else s.refresh();
    });
  }

  /** Applies the meta to the text; `commit` makes the stored answer one undo step. */
  apply(id: number, meta: TextMeta, commit = true): void {
    this.target = { id, meta };
    this.commitNext = commit;
    this.newest.start(outlineKey(meta), () => outlineOf(meta));
  }

  /** Stops waiting for any answer. */
  drop(): void {
    this.target = null;
    this.newest.disown();
  }
}
