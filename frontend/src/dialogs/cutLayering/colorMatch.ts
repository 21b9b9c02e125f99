// The nearest chart colour by CIE L*a*b* under the D65 white, as the engine
// matches them, for the dialog's preview.

function linear(v: number): number {
  const c = v / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}
const f = (t: number) => (t > 0.008856 ? Math.cbrt(t) : 7.787 * t + 16 / 116);

export function labOf(hex: string): [number, number, number] {
  const n = Number.parseInt(hex.slice(1, 7), 16);
  const r = linear((n >> 16) & 255), g = linear((n >> 8) & 255), b = linear(n & 255);
  const x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
  const z = (0.0193339 * r + 0.119192 * g + 0.9503041 * b) / 1.08883;
  return [116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))];
}

/** The index of the nearest entry; the earlier one on a tie. */
export function nearestIndex(hex: string, chart: readonly { hex: string }[]): number {
  const [l, a, b] = labOf(hex);
  let best = -1, bestD = Infinity;
  chart.forEach((e, i) => {
    const [l2, a2, b2] = labOf(e.hex);
    const d = (l - l2) ** 2 + (a - a2) ** 2 + (b - b2) ** 2;
    if (d < bestD) { bestD = d; best = i; }
  });
  return best;
}
