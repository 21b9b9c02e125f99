// The native side of the recovery snapshot as the unit tests meet it: texts
// staged under keys part by part, the texts the last write held, and the
// file, replaced whole by each write that succeeds (as recovery.cpp does).
import type { RecoveryEntry } from '../bridge/commands';

export interface RecoveryFileProject {
  docPath: string | null;
  doc: string;
}

export function recoveryNativeFake() {
  const staged = new Map<string, Uint8Array[]>();
  const stagedBytes = new Map<string, number>();
  let held = new Map<string, string>();
  let file: RecoveryFileProject[] | null = null;
  const utf8 = new TextDecoder('utf-8', { fatal: true });
  const textOf = async (doc: string | Blob) => (typeof doc === 'string' ? doc : doc.text());
  return {
    get file() { return file; },
    /** Keys with a text staged and not yet written. */
    stagedKeys: () => [...staged.keys()],
    async stage(key: string, at: number, bytes: Uint8Array): Promise<null> {
      if (at === 0) {
        staged.set(key, [bytes.slice()]);
        stagedBytes.set(key, bytes.length);
        return null;
      }
      if (stagedBytes.get(key) !== at) {
        staged.delete(key);
        stagedBytes.delete(key);
        throw `Could not write recovery snapshot: a part of the text staged under "${key}" went missing`;
      }
      staged.get(key)!.push(bytes.slice());
      stagedBytes.set(key, at + bytes.length);
      return null;
    },
    async write(entries: RecoveryEntry[]): Promise<null> {
      const docs: string[] = [];
      for (const e of entries) {
        if (e.doc !== undefined) {
          docs.push(await textOf(e.doc));
        } else if (e.staged !== undefined) {
          const parts = staged.get(e.key!);
          if (!parts || stagedBytes.get(e.key!) !== e.staged) {
            throw `Could not write recovery snapshot: the text staged under "${e.key}" is not whole`;
          }
          const all = new Uint8Array(e.staged);
          let at = 0;
          for (const p of parts) { all.set(p, at); at += p.length; }
          docs.push(utf8.decode(all));
        } else if (held.has(e.key!)) {
          docs.push(held.get(e.key!)!);
        } else {
          throw `Could not write recovery snapshot: the last snapshot holds no text under "${e.key}"`;
        }
      }
      file = entries.length ? entries.map((e, i) => ({ docPath: e.docPath, doc: docs[i] })) : null;
      held = new Map(entries.flatMap((e, i) => (e.key ? [[e.key, docs[i]] as const] : [])));
      staged.clear();
      stagedBytes.clear();
      return null;
    },
  };
}
