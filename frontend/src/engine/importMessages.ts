// The messages between the page and an import worker, and the sentences an
// import that the importer could not finish ends with. One worker reads one
// file: the page sends one request, the worker tells when the importer
// starts and answers once, with the project text (UTF-8 bytes) or a sentence.
import type { CompiledEngine } from './loader';
import { ENGINE_STOPPED } from './binding';
import type { ProjectBytes } from './projectBytes';

/** The formats an import worker reads. */
export type ImportKind = 'svg' | 'dxf' | 'pdf' | 'eps' | 'ai';

export const IMPORT_KINDS: ReadonlySet<string> = new Set<ImportKind>(['svg', 'dxf', 'pdf', 'eps', 'ai']);

/** What to read and how: the document the import starts from, as the page's `openProject` would make it. */
export interface ImportJob {
  kind: ImportKind;
  /** Text for SVG and DXF, bytes for PDF, EPS and AI. */
  content: string | Uint8Array;
  fileName: string;
  width: number;
  height: number;
  /** SVG only: the import DPI and whether the artboard takes the drawing's size. */
  svgDpi: number;
  fitArtboard: boolean;
}

export interface ImportRequest {
  type: 'import';
  /** The page's compiled engine; null makes the worker compile its own. */
  engine: CompiledEngine;
  /** The most the worker's engine may grow its memory to, in bytes. */
  memoryCap: number;
  kind: ImportKind;
  content: string | ArrayBuffer;
  fileName: string;
  width: number;
  height: number;
  svgDpi: number;
  fitArtboard: boolean;
}

/**
 * A file read: its project text (bytes from a worker, in the pieces its
 * engine wrote them in), and the sentence of an import cut short by the
 * importer's limits.
 */
export interface ImportedProject {
  project: string | ProjectBytes;
  note?: string;
}

export type ImportAnswer =
  | { type: 'started' }
  | ({ type: 'imported' } & ImportedProject)
  | { type: 'failed'; message: string };

export const TOO_MUCH_MEMORY = 'This file could not be imported: it needs more memory than the importer allows.';
export const TOO_SLOW = 'This file could not be imported: it takes longer to read than the importer allows.';
export const TOO_DEEP = 'This file could not be imported: it is nested deeper than the importer allows.';
export const IMPORTER_STOPPED = 'This file could not be imported: the importer stopped on it unexpectedly.';
export const IMPORTER_UNAVAILABLE = 'This file could not be imported: the importer could not be started.';

/**
 * A failed import as its sentence: an engine failure is the engine's own
 * sentence; an engine that aborted (it fails every allocation it cannot
 * have that way, and the facade then answers ENGINE_STOPPED) ran out of memory; an exhausted stack was nested too deep.
 */
export function importFailureText(thrown: unknown): string {
  // The facade's word for an engine that aborted.
  if (thrown === ENGINE_STOPPED) return TOO_MUCH_MEMORY;
  if (typeof thrown === 'string') return thrown;
  if (thrown instanceof WebAssembly.RuntimeError) {
    return thrown.message.startsWith('Aborted(') ? TOO_MUCH_MEMORY : IMPORTER_STOPPED;
  }
  if (thrown instanceof RangeError && /call stack/i.test(thrown.message)) return TOO_DEEP;
  if (thrown instanceof Error) return thrown.message || IMPORTER_STOPPED;
  return String(thrown);
}
