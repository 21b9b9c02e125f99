import * as Dialog from '@radix-ui/react-dialog';
import { useMemo, useState } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { selectedOf } from '../../store/slices';
import {
  applyPlot, description, initialFields, MIXED, type PlotFields, plotMachine, rangeText, readPlot, ROLES, validate,
} from './plotSettings';

/** Per-object plot settings for the selection: role, head, force, speed and passes. */
export function PlotSettingsDialog() {
  const targets = useEditorStore((s) => (s.plotSettingsOpen ? selectedOf(s) : null));
  if (!targets) return null;
  return <PlotSettingsBody key={targets.join(',')} targets={targets} />;
}

function PlotSettingsBody({ targets }: { targets: number[] }) {
  const store = useStore();
  const machines = useEditorStore((s) => s.machines);
  const editor = store.editor;
  const machine = useMemo(() => plotMachine(machines), [machines]);
  const [fields, setFields] = useState<PlotFields>(() => initialFields(targets.map((id) => readPlot(editor.objectPlot(id)))));
  const [error, setError] = useState<string | null>(null);
  const close = () => store.setDialogOpen('plotSettingsOpen', false);
  const edit = (part: Partial<PlotFields>) => {
    setFields((f) => ({ ...f, ...part }));
    setError(null);
  };
  const apply = () => {
    const r = validate(fields, machine);
    if ('error' in r) { setError(r.error); return; }
    applyPlot(editor, targets, fields, r.values, machine);
    store.bump();
    close();
  };
  const reset = () => {
    for (const id of targets) editor.clearObjectPlot(id);
    store.bump();
    close();
  };
  const several = machine.heads.length > 1;
  return (
    <Dialog.Root open onOpenChange={(o) => !o && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-plot-settings">
          <Dialog.Title className="pm-dialog-title">Plot settings</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{description(targets.length)}</Dialog.Description>
          <div className="pm-form-grid">
            <label htmlFor="pm-plot-role">Role</label>
            <select id="pm-plot-role" value={fields.role} onChange={(e) => edit({ role: e.target.value as PlotFields['role'] })}>
              {fields.role === MIXED && <option value={MIXED} disabled>Mixed</option>}
              {ROLES.map((r) => <option key={r.value} value={r.value}>{r.label}</option>)}
            </select>
            {several && <>
              <label htmlFor="pm-plot-head">Head</label>
              <select id="pm-plot-head" value={fields.head} onChange={(e) => edit({ head: e.target.value })}>
                {fields.head === MIXED && <option value={MIXED} disabled>Mixed</option>}
                <option value="auto">Automatic (by role)</option>
                {machine.heads.map((h, i) => <option key={h} value={String(i)}>{h}</option>)}
              </select>
            </>}
            <label htmlFor="pm-plot-force">Force{rangeText(machine.force)}</label>
            <input id="pm-plot-force" placeholder="Default" value={fields.force} onChange={(e) => edit({ force: e.target.value })} />
            <label htmlFor="pm-plot-speed">Cut speed{rangeText(machine.speed)}</label>
            <input id="pm-plot-speed" placeholder="Default" value={fields.speed} onChange={(e) => edit({ speed: e.target.value })} />
            <label htmlFor="pm-plot-passes">Passes</label>
            <input id="pm-plot-passes" type="number" min={1} max={10} placeholder="Default" value={fields.passes}
              onChange={(e) => edit({ passes: e.target.value })} />
          </div>
          <p className="pm-dialog-note">More than one pass cuts the same outline again, for material too dense or thick to get through in one go.</p>
          {several && <p className="pm-dialog-note">Automatic sends cuts to the blade head and drawn work to the pen head. Naming a head overrides that without changing the role, so a cut stays a cut, blade offset and all, wherever you run it.</p>}
          {error && <p className="pm-error-line" role="alert">{error}</p>}
          <div className="pm-dialog-buttons">
            <button type="button" className="pm-button" onClick={reset}>Reset to defaults</button>
            <button type="button" className="pm-button" onClick={close}>Cancel</button>
            <button type="button" className="pm-button pm-button-primary" onClick={apply}>Apply</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
