// Preferences in the webview's local storage under "pelmorastix." + name.
// Every read falls back to its default and every write failure is ignored.
import type { RegMarkSettings } from '../engine/records';
import { normalizeHex } from './colors';

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export const PREF_PREFIX = 'pelmorastix.';

export class Prefs {
  constructor(private readonly storage: () => KeyValueStorage | null) {}

  text(name: string): string | null {
    try {
      return this.storage()?.getItem(PREF_PREFIX + name) ?? null;
    } catch {
      return null;
    }
  }

  write(name: string, value: string): void {
    try {
      this.storage()?.setItem(PREF_PREFIX + name, value);
    } catch {
      // Full or unavailable storage: the value lasts until the page reloads.
    }
  }

  flag(name: string, fallback: boolean): boolean {
    const t = this.text(name);
    return t === null ? fallback : t === 'true';
  }

  positive(name: string, fallback: number): number {
    return positiveOr(this.number(name), fallback);
  }

  clamped(name: string, fallback: number, lo: number, hi: number): number {
    const n = this.number(name);
    return Number.isFinite(n) ? clamp(n, lo, hi) : fallback;
  }

  color(name: string, fallback: string | null): string | null {
    const t = this.text(name);
    if (t === null) return fallback;
    if (t === 'none') return null;
    return normalizeHex(t) ?? fallback;
  }

  json(name: string): unknown {
    const t = this.text(name);
    if (t === null) return undefined;
    try {
      return JSON.parse(t);
    } catch {
      return undefined;
    }
  }

  private number(name: string): number {
    const t = this.text(name);
    return t === null || t.trim() === '' ? Number.NaN : Number(t);
  }
}

export function clamp(n: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, n));
}

export function positiveOr(n: number, fallback: number): number {
  return Number.isFinite(n) && n > 0 ? n : fallback;
}

/** The browser's storage, when the page may use it. */
export function pageStorage(): KeyValueStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export const REG_MARK_DEFAULTS: RegMarkSettings = {
  enabled: false, shape: 'l20', offset: 10, thickness: 1, origin: 'bottom_right',
  placement: 'objects', swap_dims: false, fsize_source: 'mark_rect', marker_orient: 'f180',
};

export function withRegMarkDefaults(value: unknown): RegMarkSettings {
  const over = typeof value === 'object' && value !== null && !Array.isArray(value) ? value : {};
  return { ...REG_MARK_DEFAULTS, ...(over as Partial<RegMarkSettings>) };
}

export const MIN_GRID_FACTOR = 0.125;
export const MAX_GRID_FACTOR = 16;

export function clampGridFactor(f: number): number {
  return Number.isFinite(f) ? clamp(f, MIN_GRID_FACTOR, MAX_GRID_FACTOR) : 1;
}

export interface ArrowDefaults {
  shaftWidth: number;
  headLength: number;
  headWidth: number;
  headAngle: number;
}

export const ARROW_DEFAULTS: ArrowDefaults = { shaftWidth: 24, headLength: 48, headWidth: 72, headAngle: 0 };

export function normalizeArrow(a: ArrowDefaults): ArrowDefaults {
  const pick = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
  const headWidth = Math.max(1, pick(a.headWidth, ARROW_DEFAULTS.headWidth));
  return {
    headWidth,
    shaftWidth: clamp(pick(a.shaftWidth, ARROW_DEFAULTS.shaftWidth), 1, headWidth),
    headLength: Math.max(1, pick(a.headLength, ARROW_DEFAULTS.headLength)),
    headAngle: clamp(pick(a.headAngle, ARROW_DEFAULTS.headAngle), -75, 75),
  };
}

export type IconSize = 'small' | 'medium' | 'large';
export type Theme = 'dark' | 'light';

/** The preference-backed values the store reads once at start. */
export interface PrefValues {
  markerDiameter: number;
  markerSmoothing: number;
  autosaveEnabled: boolean;
  autosaveInterval: number;
  autoTraceCutouts: boolean;
  autoUpdateCheck: boolean;
  enable3d: boolean;
  iconSize: IconSize;
  theme: Theme;
  svgImportDpi: number;
  fitArtboardToSvg: boolean;
  polygonSides: number;
  starPoints: number;
  starInnerRatio: number;
  arrowDefaults: ArrowDefaults;
  showFill: boolean;
  showOpenEnds: boolean;
  fillColor: string | null;
  strokeColor: string | null;
  pncPrinter: string;
  pncPaper: string;
  printOrientation: 'portrait' | 'landscape';
}

export function readPrefValues(p: Prefs): PrefValues {
  const iconSize = p.text('iconSize');
  const arrow = p.json('arrowDefaults');
  return {
    markerDiameter: p.positive('markerDiameter', 24),
    markerSmoothing: p.clamped('markerSmoothing', 40, 0, 100),
    autosaveEnabled: p.flag('autosaveEnabled', true),
    autosaveInterval: p.clamped('autosaveInterval', 2, 1, 60),
    autoTraceCutouts: p.flag('autoTraceCutouts', true),
    autoUpdateCheck: p.flag('autoUpdateCheck', true),
    enable3d: p.flag('enable3d', false),
    iconSize: iconSize === 'medium' || iconSize === 'large' ? iconSize : 'small',
    theme: readTheme(p),
    svgImportDpi: p.positive('svgImportDpi', 96),
    fitArtboardToSvg: p.flag('fitArtboardToSvg', false),
    polygonSides: Math.round(p.clamped('polygonSides', 5, 3, 64)),
    starPoints: Math.round(p.clamped('starPoints', 5, 2, 64)),
    starInnerRatio: p.clamped('starInnerRatio', 0.5, 0.05, 0.95),
    arrowDefaults: normalizeArrow({
      ...ARROW_DEFAULTS,
      ...(typeof arrow === 'object' && arrow !== null ? (arrow as Partial<ArrowDefaults>) : {}),
    }),
    showFill: p.flag('showFill', true),
    showOpenEnds: p.flag('showOpenEnds', true),
    fillColor: p.color('fillColor', '#cccccc'),
    strokeColor: p.color('strokeColor', '#000000'),
    pncPrinter: p.text('pncPrinter') ?? '',
    pncPaper: p.text('pncPaper') ?? '',
    printOrientation: p.text('printOrientation') === 'landscape' ? 'landscape' : 'portrait',
  };
}

export function readTheme(p: Prefs): Theme {
  return p.text('theme') === 'light' ? 'light' : 'dark';
}
