// Image files as data URLs for the engine's image objects.
import { fileDigest } from '../bridge/commands';
import { baseName } from '../store/units';

const TYPES: Record<string, string> = {
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', bmp: 'image/bmp', webp: 'image/webp',
};

export function imageType(ext: string): string {
  return TYPES[ext] ?? 'image/png';
}

/** Only these can carry a transparent background worth a cut-out. */
export const CUTOUT_KINDS = new Set(['png', 'webp', 'gif']);

// A bounded argument list for String.fromCharCode; the whole binary string is
// encoded once, since 32,768 is no multiple of 3 and chunked base64 would pad.
const CHUNK = 32_768;

export function toBase64(bytes: Uint8Array): string {
  // The browser's own encoder, where it has one, is several times faster than a binary string.
  const native = (bytes as Uint8Array & { toBase64?: () => string }).toBase64;
  if (typeof native === 'function') return native.call(bytes);
  let binary = '';
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK) as unknown as number[]);
  }
  return btoa(binary);
}

export function dataUrl(bytes: Uint8Array, ext: string): string {
  return `data:${imageType(ext)};base64,${toBase64(bytes)}`;
}

// The bounds the native image readers keep, kept here before the page decodes
// an image itself: a strip of 10^8 x 1 pixels is a small file that costs
// the decoder (and everything after it) far more than its pixel count says.
export const MAX_IMAGE_SIDE = 32_768;
export const MAX_IMAGE_PIXELS = 100_000_000;

const be16 = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const le16 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const be32 = (b: Uint8Array, at: number) => be16(b, at) * 65_536 + be16(b, at + 2);
const le32 = (b: Uint8Array, at: number) => le16(b, at) + le16(b, at + 2) * 65_536;
const le24 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
const ascii = (b: Uint8Array, at: number, text: string) =>
  b.length >= at + text.length && [...text].every((c, i) => b[at + i] === c.charCodeAt(0));

// The frame header's width and height, after whatever segments come first.
function jpegSize(b: Uint8Array): { width: number; height: number } | null {
  let at = 2;
  while (at + 9 < b.length) {
    if (b[at] !== 0xff) return null;
    const marker = b[at + 1];
    if (marker === 0xff) {
      at += 1;
      continue;
    }
    const frame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (frame) return { width: be16(b, at + 7), height: be16(b, at + 5) };
    at += 2 + be16(b, at + 2);
  }
  return null;
}

/** The width and height an image file's header states (PNG, GIF, BMP, WebP, JPEG); null when none can be read. */
export function declaredSize(b: Uint8Array): { width: number; height: number } | null {
  if (ascii(b, 0, '\x89PNG') && ascii(b, 12, 'IHDR') && b.length >= 24) return { width: be32(b, 16), height: be32(b, 20) };
  if (ascii(b, 0, 'GIF8') && b.length >= 10) return { width: le16(b, 6), height: le16(b, 8) };
  if (ascii(b, 0, 'BM') && b.length >= 26) {
    if (le32(b, 14) === 12) return { width: le16(b, 18), height: le16(b, 20) };
    return { width: Math.abs(le32(b, 18) | 0), height: Math.abs(le32(b, 22) | 0) };
  }
  if (ascii(b, 0, 'RIFF') && ascii(b, 8, 'WEBP') && b.length >= 30) {
    if (ascii(b, 12, 'VP8X')) return { width: le24(b, 24) + 1, height: le24(b, 27) + 1 };
    if (ascii(b, 12, 'VP8L')) {
      const bits = le32(b, 21);
      return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
    }
    if (ascii(b, 12, 'VP8 ')) return { width: le16(b, 26) & 0x3fff, height: le16(b, 28) & 0x3fff };
    return null;
  }
  if (b[0] === 0xff && b[1] === 0xd8) return jpegSize(b);
  return null;
}

/** The sentence that refuses an image whose header states a size past the bounds; null when it is within them. */
export function sizeRefusal(b: Uint8Array): string | null {
  const size = declaredSize(b);
  if (!size) return null;
  const { width, height } = size;
  const stated = `This image is too large (${width} x ${height} pixels)`;
  if (width * height > MAX_IMAGE_PIXELS) return `${stated}.`;
  if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) return `${stated}: a side may be at most 32,768 pixels.`;
  return null;
}

/** The natural size of an encoded image; a file that does not decode is refused. */
export async function naturalSize(url: string): Promise<{ width: number; height: number }> {
  const img = new Image();
  img.src = url;
  try {
    await img.decode();
  } catch {
    throw 'Could not decode image.';
  }
  return { width: Math.max(1, img.naturalWidth), height: Math.max(1, img.naturalHeight) };
}

/** Where an object made from a file came from: its name and, when it can be had, its digest. */
export async function fileOrigin(path: string): Promise<{ source: string; hash: string | null }> {
  let hash: string | null = null;
  try {
    hash = await fileDigest(path);
  } catch (failure) {
    console.warn('file digest skipped:', failure);
  }
  return { source: baseName(path), hash };
}
