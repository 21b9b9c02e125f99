// Help → Contact & feedback: the form, and the sent view once the message
// has gone. Kind, name and e-mail stay for the next opening in the session.
import * as Dialog from '@radix-ui/react-dialog';
import clsx from 'clsx';
import { type ReactNode, useEffect, useId, useState, useSyncExternalStore } from 'react';
import { appVersion, sendSupportRequest } from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import type { SupportPrefill } from '../../help/assistant';
import { sharedValue } from '../../store/sharedValue';
import {
  canSend, KINDS, messagePlaceholder, readKind, sendFailureText, subjectPlaceholder, supportRequest,
  type SupportFields, versionNote,
} from './support';
import './support.css';

const open = sharedValue(false);
let fields: SupportFields = { kind: 'question', name: '', email: '', subject: '', message: '' };
let version: string | null = null;

/** Opens the form; the assistant's pre-fill sets the kind, subject and message. */
export function openSupportForm(prefill?: SupportPrefill): void {
  fields = prefill
    ? { ...fields, kind: readKind(prefill.kind), subject: prefill.subject, message: prefill.message }
    : { ...fields, subject: '', message: '' };
  open.set(true);
}

const close = () => open.set(false);

export function SupportDialog() {
  const isOpen = useSyncExternalStore(open.subscribe, open.get);
  if (!isOpen) return null;
  return <SupportBody />;
}

function SupportBody() {
  const [form, setForm] = useState<SupportFields>(fields);
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [, redraw] = useState(0);
  useEffect(() => {
    fields = { ...form };
  }, [form]);
  useEffect(() => {
    if (version !== null) return;
    let wanted = true;
    appVersion().then((v) => {
      if (typeof v === 'string' && v !== '') version = v;
      if (wanted) redraw((n) => n + 1);
    }, () => {});
    return () => {
      wanted = false;
    };
  }, []);

  const set = (patch: Partial<SupportFields>) => setForm((f) => ({ ...f, ...patch }));
  const sendable = canSend(form) && !sending;
  const send = async () => {
    if (!sendable) return;
    setSending(true);
    setError(null);
    const request = supportRequest(form);
    try {
      await sendSupportRequest(request);
      setForm((f) => ({ ...f, subject: '', message: '' }));
      setSent(true);
    } catch (failure) {
      setError(sendFailureText(failureText(failure ?? '')));
    } finally {
      setSending(false);
    }
  };
  const hint = KINDS.find((k) => k.id === form.kind)?.hint;

  return (
    <Dialog.Root open onOpenChange={(next) => !next && !sending && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="pm-scrim pm-over-help" />
        <Dialog.Content className="pm-dialog pm-over-help pm-support">
          {sent ? (
            <>
              <Dialog.Title className="pm-dialog-title">Message sent</Dialog.Title>
              <Dialog.Description className="pm-dialog-text">
                Thanks, {form.name.trim() || 'friend'}. We read everything and will reply to{' '}
                <strong>{form.email.trim()}</strong>.
              </Dialog.Description>
              <div className="pm-dialog-buttons">
                <button type="button" className="pm-button" onClick={() => setSent(false)}>Send another</button>
                <button type="button" className="pm-button pm-button-primary" onClick={close}>Done</button>
              </div>
            </>
          ) : (
            <form onSubmit={(e) => {
              e.preventDefault();
              void send();
            }}>
              <Dialog.Title className="pm-dialog-title">Contact &amp; feedback</Dialog.Title>
              <Dialog.Description className="pm-dialog-text">
                Ask a question, report a bug or request a feature. Your message goes to the Korvantile team, and the
                reply comes to the email you give here.
              </Dialog.Description>
              <p className="pm-support-label">What is this about?</p>
              <div className="pm-support-kinds" role="radiogroup" aria-label="Message type">
                {KINDS.map((k) => (
                  <button key={k.id} type="button" role="radio" aria-checked={form.kind === k.id}
                    className={clsx('pm-button', form.kind === k.id && 'pm-on')} onClick={() => set({ kind: k.id })}>
                    {k.label}
                  </button>
                ))}
              </div>
              <p className="pm-dialog-note">{hint}</p>
              <div className="pm-support-row">
                <Field label="Your name">
                  {(id) => <input id={id} type="text" required autoComplete="name" value={form.name}
                    onChange={(e) => set({ name: e.target.value })} />}
                </Field>
                <Field label="Your email">
                  {(id) => <input id={id} type="email" required autoComplete="email" value={form.email}
                    onChange={(e) => set({ email: e.target.value })} />}
                </Field>
              </div>
              <Field label="Subject (optional)">
                {(id) => <input id={id} type="text" value={form.subject} placeholder={subjectPlaceholder(form.kind)}
                  onChange={(e) => set({ subject: e.target.value })} />}
              </Field>
              <Field label="Message">
                {(id) => <textarea id={id} rows={7} value={form.message} placeholder={messagePlaceholder(form.kind)}
                  onChange={(e) => set({ message: e.target.value })} />}
              </Field>
              <p className="pm-dialog-note">{versionNote(version, navigator.platform)}</p>
              {error !== null && <p className="pm-error-line" role="alert">{error}</p>}
              <div className="pm-dialog-buttons">
                <button type="button" className="pm-button" disabled={sending} onClick={close}>Cancel</button>
                <button type="submit" className="pm-button pm-button-primary" disabled={!sendable}
                  title={canSend(form) ? 'Send the message' : 'Fill in your name, email and a message'}>
                  {sending ? 'Sending…' : 'Send'}
                </button>
              </div>
            </form>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** A labelled field; the label names the control by id, so a typed value never joins its name. */
function Field({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="pm-support-field">
      <label htmlFor={id}>{label}</label>
      {children(id)}
    </div>
  );
}
