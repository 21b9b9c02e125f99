// Saved fill profiles: one list for the whole page, read once from the
// preferences, written whole on every change, views told of each change.
import type { Unit } from '../../engine/records';
import type { Prefs } from '../../store/prefs';
import { PX_PER_IN, PX_PER_MM } from '../../store/units';
import { patternLabel, type Pattern } from './lineFill';

export interface FillProfile { id: string; name: string; pattern: Pattern; spacing: number; unit: Unit; angleDeg: number }

export const PROFILE_PATTERNS: readonly Pattern[] = ['lines', 'continuous', 'concentric', 'cross', 'triangle', 'wave'];

function validProfile(v: unknown): v is FillProfile {
  const p = v as Record<string, unknown> | null;
  return !!p && typeof p === 'object' && typeof p.id === 'string' && typeof p.name === 'string'
    && PROFILE_PATTERNS.includes(p.pattern as Pattern) && typeof p.spacing === 'number'
    && Number.isFinite(p.spacing) && p.spacing > 0 && (p.unit === 'in' || p.unit === 'mm')
    && typeof p.angleDeg === 'number' && Number.isFinite(p.angleDeg);
}

/** A stored list: anything but an array is empty; entries that break a rule are dropped. */
export function parseProfiles(text: string | null): FillProfile[] {
  if (!text) return [];
  let v: unknown;
  try {
    v = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(v)) return [];
  return v.filter(validProfile).map((p) => ({ id: p.id, name: p.name, pattern: p.pattern, spacing: p.spacing,
    unit: p.unit, angleDeg: p.angleDeg }));
}

const four = (n: number) => String(Number(n.toFixed(4)));

/** "Lines, 1.5 mm, 45°"; the angle is left out for concentric rings. */
export function profileSummary(p: Pick<FillProfile, 'pattern' | 'spacing' | 'unit' | 'angleDeg'>): string {
  const head = `${patternLabel(p.pattern)}, ${four(p.spacing)} ${p.unit}`;
  return p.pattern === 'concentric' ? head : `${head}, ${four(p.angleDeg)}°`;
}

export const pxPerUnit = (u: Unit): number => (u === 'mm' ? PX_PER_MM : PX_PER_IN);

/** The first profile that matches a fill (spacing in px): same pattern, spacing within 0.0005 in the profile's unit, angle within 0.005°. */
export function matchingProfile(list: readonly FillProfile[],
  fill: { pattern: string; spacing: number; angleDeg: number }): FillProfile | null {
  return list.find((p) => p.pattern === fill.pattern
    && Math.abs(fill.spacing / pxPerUnit(p.unit) - p.spacing) <= 0.0005
    && (p.pattern === 'concentric' || Math.abs(fill.angleDeg - p.angleDeg) <= 0.005)) ?? null;
}

export const sameName = (a: string, b: string): boolean => a.trim().toLowerCase() === b.trim().toLowerCase();

const PREVIEW_WIDTHS: Record<Unit, readonly number[]> = { in: [0.5, 1, 2, 4], mm: [10, 25, 50, 100] };

/** The reference rectangle: the first width at least 20 spacings wide, else the largest; the third without a spacing. */
export function previewSize(spacing: number | null, unit: Unit): { w: number; h: number } {
  const widths = PREVIEW_WIDTHS[unit];
  const w = spacing === null || !(spacing > 0) ? widths[2]
    : widths.find((x) => x >= 20 * spacing) ?? widths[widths.length - 1];
  return { w, h: w / 2 };
}

export function previewCaption(spacing: number | null, unit: Unit, empty: boolean): string {
  if (spacing === null || !(spacing > 0)) return 'Enter a spacing above zero to see the fill.';
  const { w, h } = previewSize(spacing, unit);
  const size = `${w} × ${h} ${unit}`;
  return empty ? `Nothing fits a ${size} rectangle at this spacing.` : `Shown in a ${size} rectangle.`;
}

const KEY = 'fillProfiles';

function newId(): string {
  const c = globalThis.crypto as Crypto | undefined;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
}

export type ProfileDraft = Omit<FillProfile, 'id'>;

/** The page's list of profiles. */
export class FillProfiles {
  private list: FillProfile[] | null = null;
  private readonly listeners = new Set<() => void>();
  private prefs: Prefs | null = null;

  attach(prefs: Prefs): void {
    if (this.prefs === prefs) return;
    this.prefs = prefs;
    this.list = null;
  }

  get = (): FillProfile[] => {
    if (this.list === null) this.list = parseProfiles(this.prefs?.text(KEY) ?? null);
    return this.list;
  };

  subscribe = (l: () => void): (() => void) => {
    this.listeners.add(l);
    return () => this.listeners.delete(l);
  };

  /** Why a draft cannot be saved, or null; `except` is the profile being edited. */
  problem(draft: ProfileDraft, except?: string): string | null {
    if (!(draft.spacing > 0) || !Number.isFinite(draft.spacing) || !Number.isFinite(draft.angleDeg)) return 'invalid';
    const name = draft.name.trim() || profileSummary(draft);
    const taken = this.get().find((p) => p.id !== except && sameName(p.name, name));
    return taken ? `Another profile is already named "${name}". Choose a different name.` : null;
  }

  create(draft: ProfileDraft): FillProfile | null {
    if (this.problem(draft)) return null;
    const p: FillProfile = { ...draft, id: newId(), name: draft.name.trim() || profileSummary(draft) };
    this.write([...this.get(), p]);
    return p;
  }

  update(id: string, draft: ProfileDraft): FillProfile | null {
    if (!this.get().some((p) => p.id === id) || this.problem(draft, id)) return null;
    const p: FillProfile = { ...draft, id, name: draft.name.trim() || profileSummary(draft) };
    this.write(this.get().map((x) => (x.id === id ? p : x)));
    return p;
  }

  remove(id: string): void {
    this.write(this.get().filter((p) => p.id !== id));
  }

  private write(list: FillProfile[]): void {
    this.list = list;
    this.prefs?.write(KEY, JSON.stringify(list));
    for (const l of [...this.listeners]) l();
  }
}

export const fillProfiles = new FillProfiles();
