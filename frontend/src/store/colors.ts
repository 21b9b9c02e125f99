// Colour texts of the front end: "#rrggbb" in lower case (with two more
// digits of alpha where it matters).

/** Blanks, an optional "#", three or six hexadecimal digits; else null. */
export function normalizeHex(text: string): string | null {
  const m = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text.trim());
  if (!m) return null;
  const digits = m[1].length === 3 ? [...m[1]].map((c) => c + c).join('') : m[1];
  return '#' + digits.toLowerCase();
}

function channel(n: number): string {
  const v = Math.min(255, Math.max(0, Math.round(Number.isFinite(n) ? n : 0)));
  return v.toString(16).padStart(2, '0');
}

export function rgbHex(r: number, g: number, b: number, alpha = 1): string {
  const base = '#' + channel(r) + channel(g) + channel(b);
  return Number.isFinite(alpha) && alpha < 1 ? base + channel(alpha * 255) : base;
}

/** A CSS colour text as "#rrggbb" (or "#rrggbbaa" below full alpha). */
export function cssToHex(css: string): string {
  const text = css.trim();
  if (text === '') return '#000000';
  const fn = /^rgba?\(([^)]*)\)$/i.exec(text);
  if (fn) {
    const parts = fn[1].split(',').map((s) => s.trim());
    const int = (s: string | undefined) => {
      const n = Number.parseInt(s ?? '', 10);
      return Number.isNaN(n) ? 0 : n;
    };
    const alpha = parts.length > 3 ? Number.parseFloat(parts[3]) : 1;
    return rgbHex(int(parts[0]), int(parts[1]), int(parts[2]), alpha);
  }
  if (text.startsWith('#') || /^[0-9a-f]+$/i.test(text)) return normalizeHex(text) ?? '#000000';
  return '#000000';
}

export interface Rgb { r: number; g: number; b: number }
export interface Hsv { h: number; s: number; v: number }
export interface Hsl { h: number; s: number; l: number }
export interface Cmyk { c: number; m: number; y: number; k: number }

const finite = (n: number) => (Number.isFinite(n) ? n : 0);
const percent = (n: number) => Math.min(100, Math.max(0, finite(n))) / 100;
const hue = (h: number) => ((finite(h) % 360) + 360) % 360;

/** A hex text's channels (0..255), or null when it does not parse. */
export function hexToRgb(text: string): Rgb | null {
  const hex = normalizeHex(text);
  if (!hex) return null;
  const n = Number.parseInt(hex.slice(1), 16);
  return { r: (n >> 16) & 255, g: (n >> 8) & 255, b: n & 255 };
}

export const rgbToHex = ({ r, g, b }: Rgb): string => rgbHex(r, g, b);

function hueOf(r: number, g: number, b: number, max: number, d: number): number {
  if (d === 0) return 0;
  const h = max === r ? ((g - b) / d) % 6 : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return hue(h * 60);
}

export function rgbToHsv({ r, g, b }: Rgb): Hsv {
  const [R, G, B] = [r / 255, g / 255, b / 255];
  const max = Math.max(R, G, B);
  const d = max - Math.min(R, G, B);
  return { h: hueOf(R, G, B, max, d), s: max === 0 ? 0 : (d / max) * 100, v: max * 100 };
}

/** Channels 0..255, not rounded (formatting rounds). */
export function hsvToRgb({ h, s, v }: Hsv): Rgb {
  const S = percent(s), V = percent(v);
  const f = (n: number) => {
    const k = (n + hue(h) / 60) % 6;
    return 255 * (V - V * S * Math.max(0, Math.min(k, 4 - k, 1)));
  };
  return { r: f(5), g: f(3), b: f(1) };
}

export function rgbToHsl({ r, g, b }: Rgb): Hsl {
  const [R, G, B] = [r / 255, g / 255, b / 255];
  const max = Math.max(R, G, B), min = Math.min(R, G, B);
  const d = max - min;
  const l = (max + min) / 2;
  const s = d === 0 ? 0 : d / (1 - Math.abs(2 * l - 1));
  return { h: hueOf(R, G, B, max, d), s: s * 100, l: l * 100 };
}

export function hslToRgb({ h, s, l }: Hsl): Rgb {
  const S = percent(s), L = percent(l);
  const a = S * Math.min(L, 1 - L);
  const f = (n: number) => {
    const k = (n + hue(h) / 30) % 12;
    return 255 * (L - a * Math.max(-1, Math.min(k - 3, 9 - k, 1)));
  };
  return { r: f(0), g: f(8), b: f(4) };
}

/** The plain device conversion: pure black is 0, 0, 0, 100. */
export function rgbToCmyk({ r, g, b }: Rgb): Cmyk {
  const [R, G, B] = [r / 255, g / 255, b / 255];
  const k = 1 - Math.max(R, G, B);
  if (k >= 1) return { c: 0, m: 0, y: 0, k: 100 };
  const part = (x: number) => ((1 - x - k) / (1 - k)) * 100;
  return { c: part(R), m: part(G), y: part(B), k: k * 100 };
}

export function cmykToRgb({ c, m, y, k }: Cmyk): Rgb {
  const K = percent(k);
  const ch = (x: number) => Math.round(255 * (1 - percent(x)) * (1 - K));
  return { r: ch(c), g: ch(m), b: ch(y) };
}
