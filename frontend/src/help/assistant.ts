// Quibbo's shared state: the guide window's request, the floating mascot and
// its chat. One object, replaced on every change, outside the editor store.
import { useSyncExternalStore } from 'react';
import { pageStorage, Prefs } from '../store/prefs';
import { findErrorSection } from './search';

export type GuideMode = 'guide' | 'ask';

export interface GuideRequest {
  mode: GuideMode;
  question: string;
  goto?: { topic: string; section?: string | null };
  pin?: string;
  context?: string;
}

export interface AssistantState {
  open: boolean;
  request: GuideRequest;
  nonce: number;
  hidden: boolean;
  chat: boolean;
  chatNonce: number;
}

export interface MascotSpot {
  h: 'left' | 'right';
  x: number;
  v: 'top' | 'bottom';
  y: number;
}

const prefs = new Prefs(pageStorage);
const HIDDEN_PREF = 'quibboHidden';
const SPOT_PREF = 'quibboSpot';

let state: AssistantState = {
  open: false,
  request: { mode: 'guide', question: '' },
  nonce: 0,
  hidden: prefs.text(HIDDEN_PREF) === 'true',
  chat: false,
  chatNonce: 0,
};
const listeners = new Set<() => void>();

function set(next: Partial<AssistantState>): void {
  state = { ...state, ...next };
  for (const l of [...listeners]) l();
}

const request = (next: GuideRequest): Partial<AssistantState> => ({ open: true, chat: false, request: next, nonce: state.nonce + 1 });

export const assistant = {
  get: (): AssistantState => state,
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export function openGuide(): void {
  set(request({ mode: 'guide', question: '' }));
}

export function openGuideAt(goto: { topic: string; section?: string | null }, question = ''): void {
  set(request({ mode: 'guide', question, goto }));
}

export function askAssistant(question = '', extra: { pin?: string; context?: string } = {}): void {
  set(request({ mode: 'ask', question, ...extra }));
}

/** What the "Ask Quibbo about this" link under a dialog's error does. */
export function askAboutError(sentence: string, area: string): void {
  const found = findErrorSection(sentence, area);
  if (found) askAssistant(found.heading, { pin: found.target, context: sentence });
  else askAssistant(sentence, { context: sentence });
}

export function openChat(): void {
  if (state.hidden) prefs.write(HIDDEN_PREF, 'false');
  set({ open: false, hidden: false, chat: true, chatNonce: state.chatNonce + 1 });
}

export function closeChat(): void {
  if (state.chat) set({ chat: false });
}

export function hideAssistant(): void {
  prefs.write(HIDDEN_PREF, 'true');
  set({ hidden: true, chat: false });
}

export function setGuideOpen(open: boolean): void {
  if (state.open !== open) set({ open });
}

export function useAssistant(): AssistantState {
  return useSyncExternalStore(assistant.subscribe, assistant.get);
}

/** A stored spot, or null when it is missing or not of the right shape. */
export function parseSpot(value: unknown): MascotSpot | null {
  if (!value || typeof value !== 'object') return null;
  const { h, x, v, y } = value as Record<string, unknown>;
  if ((h !== 'left' && h !== 'right') || (v !== 'top' && v !== 'bottom')) return null;
  if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y)) return null;
  return { h, x, v, y };
}

export const readSpot = (): MascotSpot | null => parseSpot(prefs.json(SPOT_PREF));
export const writeSpot = (spot: MascotSpot): void => prefs.write(SPOT_PREF, JSON.stringify(spot));

export interface SupportPrefill {
  subject: string;
  message: string;
  kind: 'bug' | 'question';
}

/** The support form's pre-fill when a reply hands the question to the team. */
export function teamPrefill(question: string, context: string | undefined, answered: boolean): SupportPrefill {
  const lines = [`I asked Quibbo: "${question}"`];
  if (context && context !== question) lines.push(`The app showed: ${context}`);
  lines.push(answered ? 'The answer from the guide did not solve it.' : 'Quibbo could not find an answer in the guide.');
  lines.push('', 'More detail:', '');
  return {
    subject: question.length > 120 ? `${question.slice(0, 117)}...` : question,
    message: lines.join('\n'),
    kind: context ? 'bug' : 'question',
  };
}
