// The Contact & feedback form's rules: the kinds, the e-mail check, when a
// message may go, and the texts that depend on the kind or the platform.

export type SupportKind = 'question' | 'bug' | 'feature';

export const KINDS: readonly { id: SupportKind; label: string; hint: string }[] = [
  { id: 'question', label: 'Question', hint: 'How do I\u2026? Why does\u2026? Anything about using the app.' },
  { id: 'bug', label: 'Bug report', hint: 'Something went wrong. Say what you did, what you expected, and what happened instead.' },
  { id: 'feature', label: 'Feature request', hint: 'Something the app should do, and what you would use it for.' },
];

export interface SupportFields {
  kind: SupportKind;
  name: string;
  email: string;
  subject: string;
  message: string;
}

export const readKind = (v: unknown): SupportKind =>
  (v === 'bug' || v === 'feature' || v === 'question' ? v : 'question');

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export const emailOk = (email: string): boolean => EMAIL.test(email.trim());

export function canSend(f: SupportFields): boolean {
  return f.name.trim() !== '' && emailOk(f.email) && f.message.trim() !== '';
}

/** The request as sent: every text trimmed. */
export function supportRequest(f: SupportFields): SupportFields {
  return { kind: f.kind, name: f.name.trim(), email: f.email.trim(), subject: f.subject.trim(), message: f.message.trim() };
}

export const sendFailureText = (text: string): string =>
  (text.trim() === '' ? 'The message could not be sent. Please try again.' : text);

export function subjectPlaceholder(kind: SupportKind): string {
  if (kind === 'bug') return 'e.g. Plot dialog says the USB cutter was not found';
  if (kind === 'feature') return 'e.g. Export a job as a PDF with cut lines';
  return 'e.g. How do I weld two letters together?';
}

export function messagePlaceholder(kind: SupportKind): string {
  return kind === 'bug'
    ? 'What did you do, what did you expect, and what happened instead? Paste any error text exactly as shown.'
    : 'Tell us as much as you can.';
}

export function platformName(platform: string): string {
  const p = platform.toLowerCase();
  if (p.includes('mac')) return 'macOS';
  if (p.includes('win')) return 'Windows';
  if (p.includes('linux')) return 'Linux';
  return 'this computer';
}

export function versionNote(version: string | null, platform: string): string {
  const app = version ? `the app version (${version})` : 'the app version';
  return `Your message goes out with ${app} and the platform (${platformName(platform)}), so we can reproduce the problem.`;
}
