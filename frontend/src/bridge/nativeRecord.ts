// Option records go to the native readers in the shape they accept: a plain
// number field never holds null, NaN or Infinity (the field is left out and
// takes its default), and integer fields hold whole numbers.

function isPlainObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v) && !ArrayBuffer.isView(v);
}

function cleanValue(value: unknown, key: string | null, integers: ReadonlySet<string>): unknown {
  if (value === null || value === undefined) return undefined;
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return undefined;
    if (key !== null && integers.has(key)) {
      return Math.max(Number.MIN_SAFE_INTEGER, Math.min(Number.MAX_SAFE_INTEGER, Math.round(value)));
    }
    return value;
  }
  if (Array.isArray(value)) {
    return value.map((v) => cleanValue(v, null, integers)).filter((v) => v !== undefined);
  }
  if (isPlainObject(value)) return nativeRecord(value, [...integers]);
  return value;
}

/** A copy of `record` without null or non-finite fields, with `integerKeys` (at any depth) rounded. */
export function nativeRecord(record: Record<string, unknown>, integerKeys: readonly string[] = []): Record<string, unknown> {
  const integers = new Set(integerKeys);
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(record)) {
    const clean = cleanValue(value, key, integers);
    if (clean !== undefined) out[key] = clean;
  }
  return out;
}
