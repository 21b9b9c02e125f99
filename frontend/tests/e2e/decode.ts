// Image files decoded by Debian's command-line tools (pngtopnm, djpeg, dwebp)
// into RGBA rows, so a page test checks what any other reader would see.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export interface Decoded {
  width: number;
  height: number;
  /** Four bytes a pixel, row by row from the top. */
  rgba: Uint8Array;
}

interface Netpbm {
  width: number;
  height: number;
  depth: number;
  data: Buffer;
}

function run(cmd: string, args: string[]): Buffer {
  const r = spawnSync(cmd, args, { maxBuffer: 1 << 28 });
  if (r.status !== 0) throw new Error(`${cmd} failed: ${r.stderr?.toString()}`);
  return r.stdout;
}

/** P5, P6 (one header line each of width, height, maximum) or P7 (PAM) with 8-bit samples. */
function parseNetpbm(buf: Buffer): Netpbm {
  const magic = buf.subarray(0, 2).toString('latin1');
  let at = 2;
  const word = () => {
    while (at < buf.length && /\s/.test(String.fromCharCode(buf[at]))) at++;
    if (buf[at] === 0x23) { while (buf[at] !== 0x0a) at++; return word(); }
    const start = at;
    while (at < buf.length && !/\s/.test(String.fromCharCode(buf[at]))) at++;
    return buf.subarray(start, at).toString('latin1');
  };
  if (magic === 'P7') {
    const h: Record<string, string> = {};
    for (let w = word(); w !== 'ENDHDR'; w = word()) h[w] = word();
    return { width: +h.WIDTH, height: +h.HEIGHT, depth: +h.DEPTH, data: buf.subarray(at + 1) };
  }
  if (magic !== 'P5' && magic !== 'P6') throw new Error(`not a netpbm image: ${magic}`);
  const width = +word(), height = +word();
  word();
  return { width, height, depth: magic === 'P6' ? 3 : 1, data: buf.subarray(at + 1) };
}

function toRgba(colour: Netpbm, alpha?: Netpbm): Decoded {
  const n = colour.width * colour.height;
  const rgba = new Uint8Array(n * 4);
  for (let i = 0; i < n; i++) {
    for (let c = 0; c < 3; c++) rgba[i * 4 + c] = colour.data[i * colour.depth + (colour.depth >= 3 ? c : 0)];
    rgba[i * 4 + 3] = colour.depth === 4 ? colour.data[i * 4 + 3] : alpha ? alpha.data[i] : 255;
  }
  return { width: colour.width, height: colour.height, rgba };
}

export function decodeImage(bytes: Uint8Array, kind: 'png' | 'jpeg' | 'webp'): Decoded {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-decode-'));
  try {
    const file = path.join(dir, `image.${kind}`);
    fs.writeFileSync(file, bytes);
    if (kind === 'jpeg') return toRgba(parseNetpbm(run('djpeg', ['-pnm', file])));
    if (kind === 'webp') return toRgba(parseNetpbm(run('dwebp', ['-quiet', '-pam', file, '-o', '-'])));
    return toRgba(parseNetpbm(run('pngtopnm', [file])), parseNetpbm(run('pngtopnm', ['-alpha', file])));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export function pixel(img: Decoded, x: number, y: number): number[] {
  const i = (y * img.width + x) * 4;
  return Array.from(img.rgba.subarray(i, i + 4));
}
