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
