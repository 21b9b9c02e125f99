// The arithmetic of the tool holder alignment wizard: where it starts, how a
// reading moves the offset applied, and the job options every pattern runs
// with.
import { nativeRecord } from '../../bridge/nativeRecord';
import type { Json, ToolHolder } from '../plot/options';

export type Stage = 'coarse' | 'fine' | 'check';
export type Offset = [number, number];

export const PAIRS_PER_ROW = 15;
export const PAIR_STEP_MM = 0.2;
/** The middle pair, which means no change. */
export const NO_CHANGE_PAIR = (PAIRS_PER_ROW + 1) / 2;

export const STAGES: { stage: Stage; label: string }[] = [
  { stage: 'coarse', label: 'Find the offset' },
  { stage: 'fine', label: 'Refine it' },
  { stage: 'check', label: 'Check it' },
];

export interface WizardState {
  offset: Offset;
  stage: Stage;
  ran: boolean;
  readings: [string, string];
  pairs: [number, number];
}

const round3 = (n: number) => Math.round(n * 1000) / 1000 + 0;

/** A fresh wizard for a holder: an unaligned one starts coarse, one with an offset goes straight to fine. */
export function openingState(holder: Pick<ToolHolder, 'offset'>): WizardState {
  const [x, y] = holder.offset;
  return { offset: [x, y], stage: x === 0 && y === 0 ? 'coarse' : 'fine', ran: false, readings: ['0', '0'], pairs: [NO_CHANGE_PAIR, NO_CHANGE_PAIR] };
}

/** The correction a straight pair stands for, in mm. */
export function pairValue(pair: number): number {
  return round3((pair - NO_CHANGE_PAIR) * PAIR_STEP_MM);
}

/** A ruler reading; text that is not a finite number counts as 0. */
export function readingValue(text: string): number {
  const n = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(n) ? n : 0;
}

/** The offset applied after measuring `r` with it: the sheet shows what is still to correct. */
export function applyMeasurement(offset: Offset, r: Offset): Offset {
  return [round3(offset[0] - r[0]), round3(offset[1] - r[1])];
}

/** A typed offset field: a finite number, or null to revert. */
export function typedOffset(text: string): number | null {
  const n = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(n) ? round3(n) : null;
}

/** The Plotter's options for a pattern: cut at the blade, pause for the pen, no marks, the pen shifted by the offset. */
export function wizardOptions(base: Json, offset: Offset): Json {
  const marks = typeof base.reg_marks === 'object' && base.reg_marks !== null ? base.reg_marks as Json : {};
  return nativeRecord({
    ...base,
    prompt_tool_change: true,
    cut_mode: 'knifepoint',
    reg_marks: { ...marks, enabled: false },
    tool_offsets: [{ label: 'Pen', color: null, offset: [offset[0], offset[1]] }],
  }, ['passes', 'cut_head', 'draw_head']);
}
