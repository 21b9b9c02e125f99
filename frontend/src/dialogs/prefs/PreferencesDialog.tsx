import * as Dialog from '@radix-ui/react-dialog';
import { Settings } from 'lucide-react';
import { type ReactNode, useState, useSyncExternalStore } from 'react';
import { useEditorStore, useStore } from '../../store/EditorProvider';
import { fields } from '../../store/slices';
import type { IconSize, Theme } from '../../store/prefs';
import { tour } from '../../shell/tour/tourState';
import './prefs.css';

const DPI_CHOICES: [number, string][] = [
  [72, '72 (Adobe Illustrator)'], [90, '90 (Inkscape)'], [96, '96 (Corel Draw / ScanNCut)'], [100, '100'],
  [300, '300 (Corel Draw)'],
];

function Row({ label, note, children, htmlFor }: { label: string; note: string; children: ReactNode; htmlFor?: string }) {
  return (
    <div className="pm-pref-row">
      <label className="pm-pref-label" htmlFor={htmlFor}>{label}</label>
      <div className="pm-pref-control">{children}</div>
      <p className="pm-pref-note">{note}</p>
    </div>
  );
}

function Check({ label, checked, onChange, note, children, after }: {
  label: string; checked: boolean; onChange: (on: boolean) => void; note: string; children?: ReactNode; after?: ReactNode;
}) {
  return (
    <div className="pm-pref-row">
      <label className="pm-pref-check">
        <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} /> {label}
      </label>
      {children}
      <p className="pm-pref-note">{note}</p>
      {after}
    </div>
  );
}

/** The application-wide settings; every control writes its key as it changes. */
export function PreferencesDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const store = useStore();
  const s = useEditorStore(fields('theme', 'iconSize', 'svgImportDpi', 'fitArtboardToSvg', 'autoTraceCutouts',
    'autosaveEnabled', 'autosaveInterval', 'autoUpdateCheck', 'enable3d', 'lastAutosaveAt'));
  const tourState = useSyncExternalStore(tour.subscribe, tour.get);
  const last = s.lastAutosaveAt;
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim" />
        <Dialog.Content className="pm-dialog pm-prefs">
          <Dialog.Title className="pm-dialog-title">Preferences</Dialog.Title>
          <Dialog.Description className="pm-dialog-text">Settings for this copy of Korvantile.</Dialog.Description>
          <Row label="Theme" htmlFor="pm-pref-theme"
            note="The artboard and your artwork are drawn the same in both themes.">
            <select id="pm-pref-theme" value={s.theme} onChange={(e) => store.setTheme(e.target.value as Theme)}>
              <option value="dark">Dark (default)</option>
              <option value="light">Light</option>
            </select>
          </Row>
          <Row label="Icon size" htmlFor="pm-pref-icons" note="Takes effect immediately.">
            <select id="pm-pref-icons" value={s.iconSize} onChange={(e) => store.setIconSize(e.target.value as IconSize)}>
              <option value="small">Small (default)</option>
              <option value="medium">Medium</option>
              <option value="large">Large</option>
            </select>
          </Row>
          <Row label="SVG import DPI" htmlFor="pm-pref-dpi"
            note={'An SVG\u2019s coordinates carry no physical size, so a wrong choice scales everything: an Illustrator ' +
              'file read as 96 comes out a third too small. Files saved by Korvantile, and SVG exports that state ' +
              'their own resolution, are not affected.'}>
            <select id="pm-pref-dpi" value={s.svgImportDpi} onChange={(e) => store.setSvgImportDpi(Number(e.target.value))}>
              {DPI_CHOICES.map(([dpi, label]) => <option key={dpi} value={dpi}>{label}</option>)}
            </select>
          </Row>
          <Check label="Resize artboard to the imported SVG" checked={s.fitArtboardToSvg} onChange={store.setFitArtboardToSvg}
            note="Off: an import keeps the artboard and places the artwork on it. On: the file's page size becomes the artboard." />
          <Check label="Trace cut lines on imported cutouts" checked={s.autoTraceCutouts} onChange={store.setAutoTraceCutouts}
            note="An image with a transparent background is traced on import and clipped to its outline; other images are placed as before." />
          <Check label="Autosave recovery snapshots" checked={s.autosaveEnabled} onChange={store.setAutosaveEnabled}
            note={'Autosave keeps a private recovery copy and never overwrites your file. It is offered at the next ' +
              'start after an unsaved close, and cleared by saving.'}
            after={<p className="pm-pref-note">
              {last === null ? 'No snapshot taken yet this session.' : `Last snapshot: ${new Date(last).toLocaleTimeString()}`}
            </p>}>
            <label className="pm-pref-inline">
              Every (minutes)
              <IntervalField value={s.autosaveInterval} disabled={!s.autosaveEnabled} onChange={store.setAutosaveInterval} />
            </label>
          </Check>
          <Check label="Check for updates on launch" checked={s.autoUpdateCheck} onChange={store.setAutoUpdateCheck}
            note={'Nothing is downloaded or installed without your choice. Help \u2192 Check for updates always works.'} />
          <Check label="Show the guided tour on launch" checked={tourState.autoStart} onChange={tour.setAutoStart}
            note="The tour runs once after the first document is opened; finishing or skipping it clears this box.">
            <button type="button" className="pm-button pm-pref-inline" onClick={() => { onOpenChange(false); tour.start(); }}>
              Start the tour
            </button>
          </Check>
          <Check label="Enable 3D (Experimental)" checked={s.enable3d} onChange={store.setEnable3d}
            note="Adds the 3D view toggle, the Orbit tool and the Extrude effect. Turning it off flattens what is shown in 3D but keeps the depth set on objects." />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** A typed value that is not a number is ignored; others are clamped by the store. */
function IntervalField({ value, disabled, onChange }: { value: number; disabled: boolean; onChange: (n: number) => void }) {
  const [text, setText] = useState<string | null>(null);
  return (
    <input type="number" min={1} max={60} step={1} aria-label="Every (minutes)" disabled={disabled}
      value={text ?? String(value)}
      onChange={(e) => {
        setText(e.target.value);
        const n = Number(e.target.value);
        if (e.target.value.trim() !== '' && Number.isFinite(n)) onChange(n);
      }}
      onBlur={() => setText(null)} />
  );
}

/** The toolbar's Preferences button with its dialog. */
export function PreferencesButton() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="pm-icon-button" title="Application preferences" aria-label="Preferences"
        onClick={() => setOpen(true)}>
        <Settings aria-hidden />
      </button>
      <PreferencesDialog open={open} onOpenChange={setOpen} />
    </>
  );
}
