import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useRef, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { selectedOf } from '../../store/slices';
import {
  defaultSimplifyFields, nodeCountLine, nodeTotal, simplifyAttempt, type SimplifyFields, toleranceStep,
} from './simplifyPlan';

/** The Simplify nodes dialog, mounted while `simplifyOpen` is set. */
export function SimplifyDialog() {
  const store = useStore();
  const ids = useEditorStore((s) => (s.simplifyOpen ? selectedOf(s) : null));
  if (!ids) return null;
  return <SimplifyDialogBody ids={ids.filter((id) => !store.editor.isImage(id))} />;
}

function SimplifyDialogBody({ ids }: { ids: number[] }) {
  const store = useStore();
  const unit = store.unit;
  const editor = store.editor;
  // The targets as the dialog opened; later selection changes do not move it.
  const targets = useRef(ids);
  const before = useRef<number | null>(null);
  if (before.current === null) {
    before.current = nodeTotal(editor, targets.current);
    editor.beginPreview();
  }
  const [fields, setFields] = useState<SimplifyFields>(() => defaultSimplifyFields(unit));
  const [after, setAfter] = useState(before.current);

  useEffect(() => {
    setAfter(simplifyAttempt(editor, targets.current, fields, unit));
    store.refresh();
  }, [editor, store, fields, unit]);

  const close = (keep: boolean) => {
    editor.endPreview(keep);
    if (keep) store.bump();
    store.setDialogOpen('simplifyOpen', false);
    store.refresh();
  };
  const toleranceLabel = `Tolerance (${unit})`;
  return (
    <Dialog.Root open onOpenChange={(open) => !open && close(false)}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog">
          <Dialog.Title className="pm-dialog-title">Simplify nodes</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">
            Remove redundant nodes while keeping the shape within the tolerance. Larger values remove more nodes and
            drift further from the original.
          </Dialog.Description>
          <label className="pm-array-field">
            <span>{toleranceLabel}</span>
            <input type="number" aria-label={toleranceLabel} min={0} step={toleranceStep(unit)}
              defaultValue={String(fields.tolerance)}
              onChange={(e) => {
                const v = e.target.value.trim() === '' ? Number.NaN : Number(e.target.value);
                setFields((f) => ({ ...f, tolerance: v }));
              }} />
          </label>
          <label className="pm-check-field">
            <input type="checkbox" checked={fields.smooth}
              onChange={(e) => setFields((f) => ({ ...f, smooth: e.target.checked }))} />
            <span>Smooth curves (keeps sharp corners sharp)</span>
          </label>
          <p className="pm-dialog-note">{nodeCountLine(before.current, after)}</p>
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={() => close(false)}>Cancel</button>
            <button type="button" className="pm-button pm-button-primary" onClick={() => close(true)}>Simplify</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
