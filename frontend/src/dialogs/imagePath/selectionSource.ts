// The selected objects drawn to a PNG for the line-art renderer.
import { failureText } from '../../bridge/invoke';
import type { Editor } from '../../engine/editor';
import { toBase64 } from '../../files/imageData';
import { type Bounds, ENCODING_FAILED, render } from '../../render/raster';
import { pngWidth } from '../vectorize/fields';
import { selectionLabel, selectionRender, type Tone } from './imagePathPlan';

export interface SelectionPicture {
  ids: number[];
  tone: Tone;
  /** Base64 PNG, as the renderer takes it. */
  png: string;
  url: string;
  /** Rendered pixels per document pixel. */
  oversample: number;
  /** The rendered frame in document pixels, margin included. */
  frame: Bounds;
  names: string[];
  label: string;
}

export const NOTHING_SELECTED = 'Nothing is selected.';
export const NO_SIZE = 'The selection has no size to render.';

/** Renders the objects at the size the line art wants; throws the sentence of what went wrong. */
export async function renderSelection(editor: Editor, ids: number[], tone: Tone): Promise<SelectionPicture> {
  if (ids.length === 0) throw NOTHING_SELECTED;
  const b = editor.selectionBounds(ids);
  if (!b || b.length !== 4 || ![...b].every(Number.isFinite)) throw NO_SIZE;
  const { margin, scale } = selectionRender(b[2] - b[0], b[3] - b[1]);
  let bytes: Uint8Array;
  let frame: Bounds;
  let worldWidth: number;
  try {
    const out = await render(editor, ids, { scale, paint: tone, margin, frame: 'content', mime: 'image/png' });
    bytes = new Uint8Array(await out.blob.arrayBuffer());
    frame = out.bounds;
    worldWidth = out.worldWidth;
  } catch (failure) {
    throw failureText(failure);
  }
  const width = pngWidth(bytes);
  if (width === null) throw ENCODING_FAILED;
  const png = toBase64(bytes);
  const byId = new Map(editor.objectSummaries().map((o) => [o.id, o.name]));
  const names = ids.map((id) => byId.get(id) ?? `Object ${id}`);
  return { ids, tone, png, url: `data:image/png;base64,${png}`, oversample: width / worldWidth, frame, names,
    label: selectionLabel(names) };
}
