// The Auto-bridge dialog's sentences.

export type BridgeSide = 'top' | 'bottom' | 'both';

export interface BridgeReport {
  changed: number[];
  bridges: number;
  skipped: { id: number; name: string; reason: string }[];
}

export const BRIDGE_SIDES: readonly { side: BridgeSide; label: string; title: string; hint: string }[] = [
  { side: 'top', label: 'Top', title: 'One bridge upward from each enclosed piece',
    hint: 'One bridge upward from each enclosed piece.' },
  { side: 'bottom', label: 'Bottom', title: 'One bridge downward from each enclosed piece',
    hint: 'One bridge downward from each enclosed piece.' },
  { side: 'both', label: 'Both',
    title: 'A bridge each way. Two pieces facing each other across one stroke share a single bridge',
    hint: 'A bridge each way. Where two pieces face each other across one stroke, as the bowls of a B do, that '
      + 'stroke is bridged once.' },
];

export const WIDTH_ABOVE_ZERO = 'Enter a width above zero.';

/** The result line, then one line per reason objects were left out. */
export function bridgeLines(r: BridgeReport): string[] {
  if (!r.changed.length) return ['Nothing in the selection encloses a piece, so there is nothing to bridge.'];
  const objects = r.changed.length === 1 ? 'one object' : `${r.changed.length} objects`;
  const lines = [`${r.bridges === 1 ? 'One bridge' : `${r.bridges} bridges`} across ${objects}, shown on the canvas.`];
  const names = (reason: string) => r.skipped.filter((s) => s.reason === reason).map((s) => s.name);
  const empty = names('no_islands');
  if (empty.length) {
    lines.push(`${empty.length === 1 ? 'One object encloses nothing and is left as it is'
      : `${empty.length} objects enclose nothing and are left as they are`}: ${empty.join(', ')}.`);
  }
  const images = names('image');
  if (images.length) {
    lines.push(`${images.length === 1 ? 'An image cannot be bridged' : 'Images cannot be bridged'}: `
      + `${images.join(', ')}. Vectorize it first.`);
  }
  const locked = names('locked');
  if (locked.length) {
    lines.push(`${locked.length === 1 ? 'One object is locked and was skipped'
      : `${locked.length} objects are locked and were skipped`}: ${locked.join(', ')}.`);
  }
  return lines;
}
