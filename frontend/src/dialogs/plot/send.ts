// Sending a generated job chunk by chunk through one transport, pausing at
// tool changes, and the status sentences that report it.
import {
  sendSerial, sendToCutter, sendToPrintQueue, sendWifi, streamGcode,
} from '../../bridge/commands';
import { failureText } from '../../bridge/invoke';
import { fullText, type JobTool } from '../../canvas/toolNames';
import type { Transport } from './options';

export interface JobChunk {
  text: string;
  next_tool?: JobTool | null;
}

export interface GeneratedJob {
  format: string;
  chunks: JobChunk[];
  cancel: string;
}

export interface DetectedCutter {
  vid: number;
  pid: number;
  serial?: string | null;
  name?: string | null;
  model?: string | null;
  profile_id?: string | null;
  profile_certain?: boolean;
  also?: string[];
}

export interface SendReport {
  bytes: number;
  interface: number;
  endpoint: number;
  kind: string;
  route: string;
  elapsed_ms?: number | null;
}

/** One chunk's result: what was counted, in which unit, where it went and how long the machine took. */
export interface ChunkSent {
  count: number;
  unit: 'bytes' | 'lines';
  where: string;
  ms: number | null;
}

export type ChunkSender = (text: string, format: string) => Promise<ChunkSent>;

export interface Target {
  transport: Transport;
  cutter: DetectedCutter | null;
  port: string | null;
  baud: number;
  waitOk: boolean;
  host: string;
  wifiPort: number;
  queue: string | null;
}

export function utf8Bytes(text: string): Uint8Array {
  return new TextEncoder().encode(text);
}

/** G-code lines split at LF or CR LF; the empty piece after a final line end is not a line. */
export function gcodeLines(text: string): string[] {
  const lines = text.split(/\r?\n/);
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

export function hex2(n: number): string {
  return (n & 0xff).toString(16).padStart(2, '0');
}

export function usbWhere(r: SendReport): string {
  return r.route === 'usbprint'
    ? 'over USB (printer-class interface)'
    : `over USB (libusb, interface ${r.interface}, ${r.kind} endpoint 0x${hex2(r.endpoint)})`;
}

/** The sender for the chosen transport, or the sentence of the missing target. */
export function chunkSender(t: Target): ChunkSender | string {
  switch (t.transport) {
    case 'usb': {
      const c = t.cutter;
      if (!c) return 'No cutter selected.';
      return async (text) => {
        const r = (await sendToCutter(utf8Bytes(text), c.vid, c.pid, c.serial ?? null)) as unknown as SendReport;
        const ms = typeof r.elapsed_ms === 'number' && Number.isFinite(r.elapsed_ms) ? r.elapsed_ms : null;
        return { count: Number(r.bytes) || 0, unit: 'bytes', where: usbWhere(r), ms };
      };
    }
    case 'serial': {
      const port = t.port;
      if (!port) return 'No serial port selected.';
      return async (text, format) => {
        if (format === 'gcode') {
          const lines = gcodeLines(text);
          await streamGcode(lines, port, t.baud, t.waitOk);
          return { count: lines.length, unit: 'lines', where: `to ${port}`, ms: null };
        }
        const bytes = utf8Bytes(text);
        await sendSerial(bytes, port, t.baud);
        return { count: bytes.length, unit: 'bytes', where: `to ${port}`, ms: null };
      };
    }
    case 'wifi':
      return async (text) => {
        const n = await sendWifi(utf8Bytes(text), t.host, t.wifiPort);
        return { count: Number(n) || 0, unit: 'bytes', where: `over Wi-Fi to ${t.host}:${t.wifiPort}`, ms: null };
      };
    case 'queue': {
      const queue = t.queue;
      if (!queue) return 'No print queue selected.';
      return async (text) => {
        const bytes = utf8Bytes(text);
        await sendToPrintQueue(bytes, queue);
        return { count: bytes.length, unit: 'bytes', where: `to ${queue}`, ms: null };
      };
    }
  }
}

/** Milliseconds as the status shows them: "9.9 s", "10 s", "1 min 1 s". */
export function formatDuration(ms: number): string {
  if (ms < 9950) return `${(ms / 1000).toFixed(1)} s`;
  const s = Math.round(ms / 1000);
  return s < 60 ? `${s} s` : `${Math.floor(s / 60)} min ${s % 60} s`;
}

export type ToolPrompt = (tool: JobTool, part: number, parts: number) => Promise<boolean>;

export interface JobOutcome {
  ok: boolean;
  status: string | null;
  error: string | null;
}

/** Sends every chunk in order, each awaited; a failed chunk ends the job without a cancel. */
export async function runJob(job: GeneratedJob, send: ChunkSender, prompt: ToolPrompt): Promise<JobOutcome> {
  const parts = job.chunks.length;
  let count = 0;
  let ms: number | null = null;
  let last: ChunkSent | null = null;
  try {
    for (let i = 0; i < parts; i++) {
      const chunk = job.chunks[i];
      last = await send(chunk.text, job.format);
      count += last.count;
      if (last.ms !== null) ms = (ms ?? 0) + last.ms;
      if (chunk.next_tool) {
        const go = await prompt(chunk.next_tool, i + 1, parts);
        if (!go) {
          await send(job.cancel, job.format);
          return {
            ok: false,
            error: null,
            status: `Stopped after part ${i + 1} of ${parts}. The job was ended cleanly (${count} ${last.unit} sent ${last.where}); ${fullText(chunk.next_tool)} was not run.`,
          };
        }
      }
    }
  } catch (e) {
    return { ok: false, status: null, error: failureText(e) };
  }
  if (!last) return { ok: true, status: null, error: null };
  let status = parts > 1
    ? `Sent all ${parts} parts, ${count} ${last.unit} in total, ${last.where}.`
    : last.unit === 'lines' ? `Streamed ${count} lines ${last.where}.` : `Sent ${count} bytes ${last.where}.`;
  if (ms !== null) status += ` The machine took ${formatDuration(ms)} to accept it.`;
  return { ok: true, status, error: null };
}

/** "vvvv:pppp", with " #serial" when the cutter has one. */
export function cutterId(c: DetectedCutter): string {
  const h4 = (n: number) => (n & 0xffff).toString(16).padStart(4, '0');
  return `${h4(c.vid)}:${h4(c.pid)}${c.serial ? ` #${c.serial}` : ''}`;
}

export function cutterLabel(c: DetectedCutter): string {
  const id = cutterId(c);
  if (c.profile_certain && c.name) return c.model ? `${c.name} (${c.model}, ${id})` : `${c.name} (${id})`;
  if (c.model) return `${c.model} (${id})`;
  return id;
}
