// The hint line's text for the drawing tools, the node tool and the pen.
import { altKey } from '../hints';
import type { ArrowHandle } from './arrow';
import { ARROW_HINTS } from './arrow';
import { profileHint } from './profile';

export interface HintInput {
  tool: string;
  snapToCenters: boolean;
  hasSelection: boolean;
  arrowSelected: boolean;
  hoverArrow: ArrowHandle | null;
  shadowSelected?: boolean;
  camera?: { on: boolean; tilt: number; turn: number };
  /** The round tool's session style, or null without a session. */
  roundStyle?: 'round' | 'chamfer' | null;
}

export function toolHint(h: HintInput, alt = altKey()): string | undefined {
  const centres = h.snapToCenters ? ' · centers snap' : '';
  switch (h.tool) {
    case 'polygon':
    case 'star':
      return `Drag out from the center${centres}`;
    case 'arrow':
      return `Drag from the tail to the tip · Shift holds 15° steps · hold ${alt} to draw from the middle · reshape it afterwards by its handles${centres}`;
    case 'rect': case 'square': case 'ellipse': case 'circle': case 'line':
      return `Drag corner to corner · hold ${alt} to draw from the center${centres}`;
    case 'eyedropper':
      return h.hasSelection ? 'Click an object to copy its fill and stroke onto the selection'
        : 'Select the objects to restyle first, then pick the object to copy from';
    case 'node':
      return `Drag nodes/handles · Shift while dragging holds 15° steps · ${alt}-drag a node to pull out handles · ${alt}-click toggles smooth/corner · Shift-click extends · drag empty space to box-select · double-click a segment to add · Delete removes`;
    case 'pen':
      return 'Click to add points · drag for curves · Shift holds 15° steps · click the first point or press Enter to finish · right-drag pans · Esc cancels';
    case 'orbit':
      return h.camera?.on
        ? `Drag to turn the scene · Shift locks an axis · double-click for straight on · tilt ${Math.round(h.camera.tilt)}°, turn ${Math.round(h.camera.turn)}°`
        : 'Drag to turn the scene. This also switches the 3D view on';
    case 'profile':
      return profileHint(h.hasSelection);
    case 'round': {
      if (!h.roundStyle) return 'Click an object with corners to round';
      const chamfer = h.roundStyle === 'chamfer';
      return `Drag up or down to set the ${chamfer ? 'chamfer distance' : 'radius'} · click a corner to `
        + `${chamfer ? 'chamfer' : 'round'} only that one · Shift-click to add · type an exact value in the panel`;
    }
    case 'select':
      if (h.arrowSelected) return ARROW_HINTS[h.hoverArrow ?? 'none'];
      return h.shadowSelected ? 'Drag the shadow handle to shape it · its type and color are in the Inspector' : undefined;
  }
  return undefined;
}
