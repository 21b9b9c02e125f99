import * as Dialog from '@radix-ui/react-dialog';
import { useState, useSyncExternalStore } from 'react';
import type { Unit } from '../../engine/records';
import type { DocumentSize } from '../../store/prefsLists';
import { documentSizes } from '../../store/sharedList';
import { committedLength, committedName, short } from './sizes';

const DESCRIPTION = 'Rename or resize a saved size here, or delete it. Changing the unit keeps the numbers as they are. ' +
  'A change is kept when you leave the field.';

function update(id: string, changes: Partial<Omit<DocumentSize, 'id'>>): void {
  documentSizes.set(documentSizes.get().map((s) => (s.id === id ? { ...s, ...changes } : s)));
}

function remove(id: string): void {
  documentSizes.set(documentSizes.get().filter((s) => s.id !== id));
}

/** "Manage…": the saved sizes as a table, each change stored as its field is left. */
export function SavedSizesDialog({ onClose }: { onClose: () => void }) {
  const sizes = useSyncExternalStore(documentSizes.subscribe, documentSizes.get);
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-sizes-dialog">
          <Dialog.Title className="pm-dialog-title">Saved sizes</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{DESCRIPTION}</Dialog.Description>
          {sizes.length === 0 ? (
            <p className="pm-dialog-text">No saved sizes. Type a width and height and click Save size to keep one.</p>
          ) : (
            <table className="pm-sizes-table">
              <thead>
                <tr><th>Name</th><th>Width</th><th>Height</th><th>Unit</th><th aria-label="Actions" /></tr>
              </thead>
              <tbody>
                {sizes.map((s) => (
                  <tr key={s.id}>
                    <td>
                      <LeaveField key={s.name} label={`Name of ${s.name}`} type="text" value={s.name}
                        commit={(text) => committedName(text, s.name)} store={(name) => update(s.id, { name })} />
                    </td>
                    <td>
                      <LeaveField key={s.w} label={`Width of ${s.name}`} type="number" value={s.w}
                        commit={(text) => committedLength(text, s.w)} store={(w) => update(s.id, { w })} />
                    </td>
                    <td>
                      <LeaveField key={s.h} label={`Height of ${s.name}`} type="number" value={s.h}
                        commit={(text) => committedLength(text, s.h)} store={(h) => update(s.id, { h })} />
                    </td>
                    <td>
                      <select aria-label={`Unit of ${s.name}`} value={s.unit}
                        onChange={(e) => update(s.id, { unit: e.target.value as Unit })}>
                        <option value="in">in</option>
                        <option value="mm">mm</option>
                      </select>
                    </td>
                    <td>
                      <button type="button" className="pm-button" aria-label={`Delete ${s.name}`}
                        onClick={() => remove(s.id)}>Delete</button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
          <div className="pm-dialog-buttons">
            <Dialog.Close className="pm-button pm-button-primary">Done</Dialog.Close>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/**
 * A field whose text is stored only when it is left (Enter leaves it); a
 * refused text shows the stored value again.
 */
function LeaveField<T extends string | number>({ label, type, value, commit, store }: {
  label: string; type: 'text' | 'number'; value: T; commit: (text: string) => T; store: (value: T) => void;
}) {
  const shown = (v: T): string => (typeof v === 'number' ? short(v) : String(v));
  const [text, setText] = useState(() => shown(value));
  return (
    <input aria-label={label} type={type} value={text} {...(type === 'number' ? { min: 0.1, step: 0.1 } : {})}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => { if (e.key === 'Enter') e.currentTarget.blur(); }}
      onBlur={() => {
        const next = commit(text);
        if (next !== value) store(next);
        setText(shown(next));
      }} />
  );
}
