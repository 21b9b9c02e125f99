import * as Dialog from '@radix-ui/react-dialog';
import { Trash2 } from 'lucide-react';
import { useState, useSyncExternalStore } from 'react';
import type { Unit } from '../../engine/records';
import { useStore } from '../../store/EditorProvider';
import { Segmented } from '../inspector/Segmented';
import { fromPx } from '../../store/units';
import { type Hatch, type Pattern, PATTERNS, usesAngle } from './lineFill';
import {
  type FillProfile, fillProfiles, previewCaption, previewSize, PROFILE_PATTERNS, profileSummary, pxPerUnit,
} from './profiles';

interface Form { name: string; pattern: Pattern; spacing: string; unit: Unit; angle: string }

const DESCRIPTION = 'A profile is a line fill\'s pattern, spacing and angle saved under a name, such as one for each pen. '
  + 'Pick a saved profile in the Fill tab to apply it to the selection.';

function seedForm(seed: Hatch | null, unit: Unit): Form {
  if (seed && seed.pattern !== 'voronoi') {
    return { name: '', pattern: seed.pattern, spacing: String(Number(fromPx(seed.spacing, unit).toFixed(4))), unit,
      angle: String(seed.angleDeg) };
  }
  return { name: '', pattern: 'lines', spacing: unit === 'mm' ? '1.5' : '0.0625', unit, angle: '45' };
}

const formOf = (p: FillProfile): Form => ({ name: p.name, pattern: p.pattern, spacing: String(p.spacing), unit: p.unit,
  angle: String(p.angleDeg) });

export function FillProfilesDialog({ seed, onClose }: { seed: Hatch | null; onClose: () => void }) {
  const store = useStore();
  const profiles = useSyncExternalStore(fillProfiles.subscribe, fillProfiles.get);
  const [picked, setPicked] = useState<FillProfile | null>(null);
  const [form, setForm] = useState<Form>(() => seedForm(seed, store.unit));
  const edit = (patch: Partial<Form>) => setForm((f) => ({ ...f, ...patch }));
  const spacing = Number(form.spacing);
  const validSpacing = form.spacing.trim() !== '' && Number.isFinite(spacing) && spacing > 0 ? spacing : null;
  const angle = form.angle.trim() === '' ? NaN : Number(form.angle);
  const draft = { name: form.name, pattern: form.pattern, spacing: validSpacing ?? 0, unit: form.unit,
    angleDeg: usesAngle(form.pattern) ? angle : (Number.isFinite(angle) ? angle : 0) };
  const problem = fillProfiles.problem(draft, picked?.id);
  const changed = !picked || JSON.stringify(formOf(picked)) !== JSON.stringify({ ...form,
    name: form.name.trim() || profileSummary(draft) });
  const canSave = problem === null && changed;
  const save = () => {
    if (!canSave) return;
    const saved = picked ? fillProfiles.update(picked.id, draft) : fillProfiles.create(draft);
    if (saved) { setPicked(saved); setForm(formOf(saved)); }
  };
  const size = previewSize(validSpacing, form.unit);
  const per = pxPerUnit(form.unit);
  let d = '';
  if (validSpacing !== null) {
    d = store.hatchPreview({ pattern: form.pattern, spacing: validSpacing * per, angleDeg: draft.angleDeg,
      color: '#000000', width: 1, role: 'draw' }, size.w * per, size.h * per);
  }
  return (
    <Dialog.Root open onOpenChange={(open) => { if (!open) onClose(); }}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-fill-profiles">
          <Dialog.Title className="pm-dialog-title">Fill profiles</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">{DESCRIPTION}</Dialog.Description>
          {profiles.length === 0 ? <p className="pm-muted">No profiles yet. Set one up below and click Save profile.</p> : (
            <ul className="pm-profile-list" aria-label="Saved profiles">
              {profiles.map((p) => (
                <li key={p.id} className={picked?.id === p.id ? 'pm-row-on' : undefined}>
                  <button type="button" className="pm-profile-row" title="Edit this profile"
                    onClick={() => { setPicked(p); setForm(formOf(p)); }}>
                    <span>{p.name}</span> <span className="pm-muted">{profileSummary(p)}</span>
                  </button>
                  <button type="button" className="pm-icon-button" title={`Delete ${p.name}`} aria-label={`Delete ${p.name}`}
                    onClick={() => {
                      fillProfiles.remove(p.id);
                      if (picked?.id === p.id) setPicked(null);
                    }}><Trash2 aria-hidden /></button>
                </li>
              ))}
            </ul>
          )}
          <h3>{picked ? `Editing “${picked.name}”` : 'New profile'}</h3>
          {picked && <button type="button" onClick={() => { setPicked(null); setForm(seedForm(seed, store.unit)); }}>New profile</button>}
          <label className="pm-field">
            <span>Name</span>
            <input value={form.name} placeholder={validSpacing !== null ? profileSummary(draft) : 'Name'}
              onChange={(e) => edit({ name: e.target.value })} onKeyDown={(e) => { if (e.key === 'Enter') save(); }} />
          </label>
          <Segmented label="Pattern" wrap value={form.pattern} onChoose={(pattern) => edit({ pattern })}
            options={PATTERNS.filter((p) => PROFILE_PATTERNS.includes(p.value)).map((p) => ({ ...p, title: p.short }))} />
          <div className="pm-field-row">
            <label className="pm-field">
              <span>Spacing</span>
              <input type="number" min={0} step={form.unit === 'mm' ? 0.1 : 0.01} value={form.spacing}
                onChange={(e) => edit({ spacing: e.target.value })} />
            </label>
            <select aria-label="Spacing unit" value={form.unit} onChange={(e) => edit({ unit: e.target.value as Unit })}>
              <option value="in">in</option>
              <option value="mm">mm</option>
            </select>
            {usesAngle(form.pattern) && (
              <label className="pm-field">
                <span>Angle°</span>
                <input type="number" step={15} value={form.angle} onChange={(e) => edit({ angle: e.target.value })} />
              </label>
            )}
          </div>
          <svg className="pm-fill-preview" viewBox={`0 0 ${size.w * per} ${size.h * per}`} aria-hidden>
            <rect x={0} y={0} width={size.w * per} height={size.h * per} fill="none" stroke="currentColor" />
            {d && <path d={d} fill="none" stroke="currentColor" strokeWidth={1} vectorEffect="non-scaling-stroke" />}
          </svg>
          <p className="pm-muted pm-fill-caption">{previewCaption(validSpacing, form.unit, validSpacing !== null && !d)}</p>
          {problem && problem !== 'invalid' && <p className="pm-error">{problem}</p>}
          <div className="pm-dialog-buttons">
            <button type="button" disabled={!canSave} onClick={save}>{picked ? 'Save changes' : 'Save profile'}</button>
            <button type="button" className="pm-primary" onClick={onClose}>Done</button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
