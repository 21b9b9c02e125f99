// Project text as UTF-8 bytes, whole or in the pieces it was handed over in:
// an engine writes a large project's text a megabyte at a time, and the
// pieces cross to another engine as they are, never joined on the way.

export type ProjectBytes = Uint8Array | readonly Uint8Array[];

export function byteLength(bytes: ProjectBytes): number {
  if (bytes instanceof Uint8Array) return bytes.length;
  let n = 0;
  for (const piece of bytes) n += piece.length;
  return n;
}

/** The bytes as one array (the pieces copied into it; a whole array as it is). */
export function joinedBytes(bytes: ProjectBytes): Uint8Array {
  if (bytes instanceof Uint8Array) return bytes;
  if (bytes.length === 1) return bytes[0];
  const out = new Uint8Array(byteLength(bytes));
  let at = 0;
  for (const piece of bytes) {
    out.set(piece, at);
    at += piece.length;
  }
  return out;
}
