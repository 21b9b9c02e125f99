import type { Unit } from '../engine/records';

export const PX_PER_IN = 96;
export const PX_PER_MM = 96 / 25.4;
/** 12 x 12 in, the size of a new untitled document. */
export const NEW_DOC_PX = 1152;

export function toPx(value: number, unit: Unit): number {
  return unit === 'in' ? value * PX_PER_IN : value * PX_PER_MM;
}

export function fromPx(px: number, unit: Unit): number {
  return unit === 'in' ? px / PX_PER_IN : px / PX_PER_MM;
}

/** The text after the last slash or backslash; the whole path if that is empty. */
export function baseName(path: string): string {
  const tail = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return tail === '' ? path : tail;
}
