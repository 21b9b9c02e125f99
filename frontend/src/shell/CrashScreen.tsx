import { useState } from 'react';

interface Props {
  detail: string;
  onDismiss?: () => void;
}

/** The full-window error card; the detail is shown as text, never as markup. */
export function CrashScreen({ detail, onDismiss }: Props) {
  const [copied, setCopied] = useState(false);
  const copy = () => {
    navigator.clipboard?.writeText(detail).then(() => setCopied(true), () => {});
  };
  return (
    <div className="pm-crash" role="alertdialog" aria-labelledby="pm-crash-title">
      <div className="pm-crash-card">
        <h1 id="pm-crash-title">Something went wrong</h1>
        <p>
          The editor hit an error. Your last autosave should still be on disk, and it will be
          offered the next time the app starts.
        </p>
        <pre className="pm-crash-detail">{detail}</pre>
        <div className="pm-crash-buttons">
          <button type="button" className="pm-button" onClick={copy}>
            {copied ? 'Copied' : 'Copy details'}
          </button>
          <button type="button" className="pm-button" onClick={() => window.location.reload()}>
            Reload the editor
          </button>
          {onDismiss && (
            <button type="button" className="pm-button pm-button-primary" onClick={onDismiss}>
              Dismiss
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
