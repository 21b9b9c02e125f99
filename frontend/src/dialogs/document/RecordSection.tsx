import { useState } from 'react';
import { failureText } from '../../bridge/invoke';
import { useEditorStore } from '../../store/EditorProvider';
import type { EditorStore } from '../../store/editorStore';
import { saveProcessReport } from '../../shell/processRecord';

interface Summary {
  entries?: number;
  frames?: number;
}

const plural = (n: number, one: string) => `${n} ${one}${n === 1 ? '' : 's'}`;

/** Document settings' process record: switched on and off, reported and deleted, each change committed at once. */
export function RecordSection({ store }: { store: EditorStore }) {
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const editor = store.editor;
  // Pictures arrive after the edit that asked for them, with no change of the document.
  const { on, entries, frames } = useEditorStore(() => {
    const summary = store.editor.journalSummary() as Summary;
    return { on: store.editor.journalEnabled(), entries: summary.entries ?? 0, frames: summary.frames ?? 0 };
  });
  const change = (edit: () => void) => {
    edit();
    store.bump();
    setError(null);
  };
  const exportReport = async () => {
    setSaving(true);
    setError(null);
    try {
      await saveProcessReport(store);
    } catch (failure) {
      setError(`Could not save the report: ${failureText(failure)}`);
    } finally {
      setSaving(false);
    }
  };
  return (
    <fieldset className="pm-doc-set pm-doc-record">
      <legend>Process record</legend>
      <label><input type="checkbox" checked={on} onChange={(e) => change(() => editor.setJournalEnabled(e.target.checked))} />
        {' '}Record how this piece is made</label>
      <p className="pm-pref-note">
        {entries === 0 ? 'Nothing recorded yet. The record is kept in the design file: when each edit happened, where ' +
          'each shape came from, and small pictures as the work goes on.'
          : `${entries} ${entries === 1 ? 'entry' : 'entries'} and ${plural(frames, 'picture')} so far.`}
      </p>
      <button type="button" className="pm-button" disabled={entries === 0 || saving} onClick={() => void exportReport()}>
        Export report…
      </button>
      <button type="button" className="pm-button pm-button-danger" disabled={entries === 0 && !on}
        onClick={() => change(() => editor.clearJournal())}>Delete record</button>
      {error && <p className="pm-error-line" role="alert">{error}</p>}
    </fieldset>
  );
}
