// One function per native command, with its argument keys. Answers are the
// commands' JSON results; byte answers become byte arrays here. Bytes go as
// Uint8Array: the bridge sends them as bytes, never as lists of numbers.
import { invoke, toByteArray } from './invoke';
import { readPackedToolpath } from './packedToolpath';

type Json = Record<string, unknown>;

// Files, recovery, close guard, version

export const fileDigest = (path: string) => invoke<string>('file_digest', { path });
export const readTextFile = (path: string) => invoke<string>('read_text_file', { path });
export const readBinaryFile = async (path: string) =>
  toByteArray(await invoke('read_binary_file', { path }));
/** A Blob of text crosses as the text's bytes. */
export const writeTextFile = (path: string, contents: string | Blob) =>
  invoke<null>('write_text_file', { path, contents });
export const writeBinaryFile = (path: string, bytes: Uint8Array) =>
  invoke<null>('write_binary_file', { path, bytes });
export const takePendingOpenFiles = () => invoke<string[]>('take_pending_open_files');

export interface RecoveryProject {
  docPath: string | null;
  doc: string;
}
export interface RecoverySnapshot {
  savedAt: number;
  projects: RecoveryProject[];
}
/**
 * One project as `write_recovery` takes it: `key` names the tab, and a later
 * write may leave `doc` out for a tab that did not change, the native side
 * then keeping the text it last wrote under that key. With `staged` instead
 * of `doc` the text is the one staged under the key, of that many bytes. A
 * Blob of text crosses as the text's bytes.
 */
export interface RecoveryEntry {
  docPath: string | null;
  doc?: string | Blob;
  key?: string;
  staged?: number;
}
export const writeRecovery = (projects: RecoveryEntry[]) =>
  invoke<null>('write_recovery', { projects });
/** Adds bytes to the text staged under `key`, which holds `at` bytes so far (0 begins a new one). */
export const stageRecoveryText = (key: string, at: number, bytes: Uint8Array) =>
  invoke<null>('stage_recovery_text', { key, at, bytes });
export const readRecovery = () => invoke<RecoverySnapshot | null>('read_recovery');
export const clearRecovery = () => invoke<null>('clear_recovery');
export const armCloseGuard = (armed: boolean) => invoke<null>('arm_close_guard', { armed });
export const confirmClose = () => invoke<null>('confirm_close');
export const appVersion = () => invoke<string>('app_version');

export interface FaviconIcon {
  size: number;
  bytes: Uint8Array;
}
export const writeFaviconSet = (dir: string, icons: FaviconIcon[], svg: string,
  meta: { name: string; background: string }) =>
  invoke<string[]>('write_favicon_set', { dir, icons, svg, meta });

// Printing

export interface PrinterInfo {
  name: string;
  installed: boolean;
  [field: string]: unknown;
}
export const listPrinters = () => invoke<PrinterInfo[]>('list_printers');
export const printerMargins = (printer: string, pageSize: string) =>
  invoke<Json | null>('printer_margins', { printer, pageSize });
export const printerCapabilities = (printer: string) =>
  invoke<Json | null>('printer_capabilities', { printer });
export const printerOptions = (printer: string) => invoke<Json[]>('printer_options', { printer });
export const pageLayout = (args: {
  printer: string; pageSize: string | null; orientation: 'portrait' | 'landscape';
  scaling: 'fit' | 'actual'; artWidthMm: number; artHeightMm: number; content: Json | null;
}) => invoke<Json | null>('page_layout', args);
export const printImage = (args: {
  png: Uint8Array; printer: string | null; copies: number; fit: boolean; orientation: string;
  options: Record<string, string>; renderScale: number; exact: boolean;
  docJson?: string | Blob; regMarks?: Json;
}) => invoke<null>('print_image', args);
export const sendToPrintQueue = (bytes: Uint8Array, queue: string) =>
  invoke<null>('send_to_print_queue', { bytes, queue });

// Plot jobs, machines and cutters

export const machineCatalog = () => invoke<Json[]>('machine_catalog');
export const listCutters = (preferred: string | null) => invoke<Json[]>('list_cutters', { preferred });
export const probeCutters = () => invoke<string>('probe_cutters');
export const listSerialPorts = () => invoke<{ name: string; description?: string }[]>('list_serial_ports');
export const testWifi = (host: string, port: number, profileId: string | null) =>
  invoke<Json>('test_wifi', { host, port, profileId });

export interface JobRequest {
  /** Project text; a Blob of text crosses as its bytes. */
  docJson: string | Blob;
  options: Json;
  only: number[] | null;
}
/** The toolpath in its packed form: arrays the drawings read in place, no object per point. */
export const plotPreview = async (req: JobRequest) =>
  readPackedToolpath(toByteArray(await invoke('plot_preview', { ...req, packed: true })));
export const generateJob = (req: JobRequest) => invoke<Json>('generate_job', { ...req });
export const generateHpgl = (req: JobRequest) => invoke<string>('generate_hpgl', { ...req });
export const generateGcode = (req: JobRequest) => invoke<string>('generate_gcode', { ...req });
export const sendToCutter = (bytes: Uint8Array, vid: number, pid: number, serial: string | null) =>
  invoke<Json>('send_to_cutter', { bytes, vid, pid, serial });
export const sendSerial = (bytes: Uint8Array, port: string, baud: number) =>
  invoke<null>('send_serial', { bytes, port, baud });
export const streamGcode = (lines: string[], port: string, baud: number, waitOk: boolean) =>
  invoke<null>('stream_gcode', { lines, port, baud, waitOk });
export const sendWifi = (bytes: Uint8Array, host: string, port: number) =>
  invoke<number>('send_wifi', { bytes, host, port });
export const registrationMarks = (docJson: string | Blob, options: Json, flipX: boolean) =>
  invoke<Json>('registration_marks', { docJson, options, flipX });
export const alignmentPattern = (stage: 'coarse' | 'fine' | 'check', options: Json) =>
  invoke<string>('alignment_pattern', { stage, options });

// Tracing and line art

export const vectorizeImage = (path: string, opts: Json) =>
  invoke<{ svg: string; paths: number; nodes: number; palette: string[] }>('vectorize_image', { path, opts });
export const imageHasTransparentBackground = (path: string) =>
  invoke<boolean>('image_has_transparent_background', { path });
export const transparentCutout = (path: string) =>
  invoke<{ d: string; width: number; height: number } | null>('transparent_cutout', { path });
export const svgClip = (svg: string) =>
  invoke<{ d: string; width: number; height: number }>('svg_clip', { svg });
export const halftoneFromImage = (path: string, opts: Json, source: Json) =>
  invoke<{ svg: string; strokes: number; nodes: number }>('halftone_from_image', { path, opts, source });
/** A WebP file of PNG bytes, for a webview whose canvas cannot encode WebP. */
export const encodeWebp = async (png: Uint8Array, quality?: number) =>
  toByteArray(await invoke('encode_webp', { png, quality }));
export const halftoneFromPng = (png: string, opts: Json, source: Json) =>
  invoke<{ svg: string; strokes: number; nodes: number }>('halftone_from_png', { png, opts, source });

// Fonts and text

export const listFontFamilies = () => invoke<string[]>('list_font_families');
export const listFontFaces = (family: string) =>
  invoke<{ label: string; weight: number; italic: boolean }[]>('list_font_faces', { family });
export const fontBytes = async (family: string, weight = 400, italic = false) =>
  toByteArray(await invoke('font_bytes', { family, weight, italic }));
export const textOutline = (req: Json, layout: Json, distort: Json) =>
  invoke<string>('text_outline', { req, layout, distort });
export const googleFontsAvailable = () => invoke<boolean>('google_fonts_available');
export const googleFontsCatalog = () => invoke<{ fonts: Json[]; source: string }>('google_fonts_catalog');
export const listDownloadedFonts = () =>
  invoke<{ family: string; variant: string; path: string }[]>('list_downloaded_fonts');
export const downloadGoogleFont = (family: string) => invoke<Json>('download_google_font', { family });

// Online services

export const libraryCatalog = (force: boolean) => invoke<Json>('library_catalog', { force });
export const libraryItemSvg = (id: string) =>
  invoke<{ svg: string; hash: string }>('library_item_svg', { id });
export const checkForUpdate = () => invoke<{
  available: boolean; version: string | null; currentVersion: string; notes: string | null;
}>('check_for_update');
export const installUpdate = () => invoke<null>('install_update');
export const sendSupportRequest = (request: {
  kind: string; name: string; email: string; subject: string; message: string;
}) => invoke<null>('send_support_request', { request });
