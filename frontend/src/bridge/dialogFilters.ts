// The open and save dialogs' filters, in one table for every caller.
import type { DialogFilter } from './plugins';

export const IMAGE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'gif', 'bmp', 'webp'];
export const MODEL_EXTENSIONS = ['stl', 'obj', 'ply'];
const VECTOR_EXTENSIONS = ['kv', 'svg', 'dxf', 'pdf', 'eps', 'ai'];

export const FILTERS = {
  korvantile: { name: 'Korvantile', extensions: ['kv'] },
  svg: { name: 'SVG', extensions: ['svg'] },
  dxf: { name: 'DXF', extensions: ['dxf'] },
  pdf: { name: 'PDF', extensions: ['pdf'] },
  eps: { name: 'EPS', extensions: ['eps'] },
  ai: { name: 'Adobe Illustrator', extensions: ['ai'] },
  images: { name: 'Images', extensions: IMAGE_EXTENSIONS },
  models: { name: '3D models', extensions: MODEL_EXTENSIONS },
} satisfies Record<string, DialogFilter>;

const SINGLE_DOCUMENT_FILTERS = [FILTERS.korvantile, FILTERS.svg, FILTERS.dxf, FILTERS.pdf, FILTERS.eps, FILTERS.ai];

/** File → Open…: every kind the window can take. */
export const OPEN_FILTERS: DialogFilter[] = [
  { name: 'All supported', extensions: [...VECTOR_EXTENSIONS, ...IMAGE_EXTENSIONS, ...MODEL_EXTENSIONS] },
  ...SINGLE_DOCUMENT_FILTERS, FILTERS.images, FILTERS.models,
];

/** The Start screen opens documents only. */
export const START_OPEN_FILTERS: DialogFilter[] = [
  { name: 'All supported', extensions: VECTOR_EXTENSIONS }, ...SINGLE_DOCUMENT_FILTERS,
];

/** An export's filter: the extension in capitals; JPEG lists both of its spellings. */
export function exportFilter(ext: string): DialogFilter {
  return { name: ext.toUpperCase(), extensions: ext === 'jpg' ? ['jpg', 'jpeg'] : [ext] };
}
