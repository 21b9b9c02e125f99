import { afterEach, describe, expect, it } from 'vitest';
import * as commands from './commands';
import { installFakeIpc } from './fakeIpc';
import { type KvIpc, setIpc } from './ipc';

afterEach(() => setIpc(null));

// Each wrapper sends its command under its name with exactly the argument keys the native side reads.
const cases: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
  ['writeBinaryFile', () => commands.writeBinaryFile('/a.pdf', new Uint8Array([1, 2])), 'write_binary_file',
    { path: '/a.pdf', bytes: new Uint8Array([1, 2]) }],
  ['writeRecovery', () => commands.writeRecovery([{ docPath: null, doc: '{}' }]), 'write_recovery',
    { projects: [{ docPath: null, doc: '{}' }] }],
  ['armCloseGuard', () => commands.armCloseGuard(false), 'arm_close_guard', { armed: false }],
  ['confirmClose', () => commands.confirmClose(), 'confirm_close', {}],
  ['printerMargins', () => commands.printerMargins('Office', 'A4'), 'printer_margins', { printer: 'Office', pageSize: 'A4' }],
  ['listCutters', () => commands.listCutters(null), 'list_cutters', { preferred: null }],
  ['testWifi', () => commands.testWifi('10.0.0.5', 9100, 'generic-hpgl'), 'test_wifi',
    { host: '10.0.0.5', port: 9100, profileId: 'generic-hpgl' }],
  ['generateJob', () => commands.generateJob({ docJson: '{}', options: { passes: 1 }, only: null }), 'generate_job',
    { docJson: '{}', options: { passes: 1 }, only: null }],
  ['sendToCutter', () => commands.sendToCutter(Uint8Array.of(27), 0x1234, 0x5678, null), 'send_to_cutter',
    { bytes: Uint8Array.of(27), vid: 0x1234, pid: 0x5678, serial: null }],
  ['sendWifi', () => commands.sendWifi(Uint8Array.of(0, 255), '10.0.0.5', 9100), 'send_wifi',
    { bytes: Uint8Array.of(0, 255), host: '10.0.0.5', port: 9100 }],
  ['printImage', () => commands.printImage({ png: Uint8Array.of(137), printer: null, copies: 1, fit: true,
    orientation: 'portrait', options: {}, renderScale: 2, exact: false }), 'print_image',
  { png: Uint8Array.of(137), printer: null, copies: 1, fit: true, orientation: 'portrait', options: {}, renderScale: 2,
    exact: false }],
  ['writeFaviconSet', () => commands.writeFaviconSet('/icons', [{ size: 16, bytes: Uint8Array.of(1) }], '<svg/>',
    { name: 'n', background: '#fff' }), 'write_favicon_set',
  { dir: '/icons', icons: [{ size: 16, bytes: Uint8Array.of(1) }], svg: '<svg/>', meta: { name: 'n', background: '#fff' } }],
  ['streamGcode', () => commands.streamGcode(['G0 X0'], '/dev/ttyUSB0', 115200, true), 'stream_gcode',
    { lines: ['G0 X0'], port: '/dev/ttyUSB0', baud: 115200, waitOk: true }],
  ['registrationMarks', () => commands.registrationMarks('{}', { enabled: true }, true), 'registration_marks',
    { docJson: '{}', options: { enabled: true }, flipX: true }],
  ['alignmentPattern', () => commands.alignmentPattern('fine', {}), 'alignment_pattern', { stage: 'fine', options: {} }],
  ['halftoneFromPng', () => commands.halftoneFromPng('data:x', { oversample: 2 }, {}), 'halftone_from_png',
    { png: 'data:x', opts: { oversample: 2 }, source: {} }],
  ['encodeWebp', () => commands.encodeWebp(new Uint8Array([137, 80]), 0.9), 'encode_webp',
    { png: new Uint8Array([137, 80]), quality: 0.9 }],
  ['fontBytes', () => commands.fontBytes('Inter'), 'font_bytes', { family: 'Inter', weight: 400, italic: false }],
  ['textOutline', () => commands.textOutline({ text: 'A' }, { type: 'straight' }, { type: 'none' }), 'text_outline',
    { req: { text: 'A' }, layout: { type: 'straight' }, distort: { type: 'none' } }],
  ['libraryCatalog', () => commands.libraryCatalog(false), 'library_catalog', { force: false }],
  ['sendSupportRequest', () => commands.sendSupportRequest({ kind: 'bug', name: 'A', email: 'a@b.c', subject: 's', message: 'm' }),
    'send_support_request', { request: { kind: 'bug', name: 'A', email: 'a@b.c', subject: 's', message: 'm' } }],
];

describe('native command wrappers', () => {
  it('refuses bytes given as a list of numbers, as the shell\'s bridge never carries one', async () => {
    const target: Record<string, unknown> = {};
    installFakeIpc(target);
    setIpc(target.__KV_IPC__ as KvIpc);
    for (const [cmd, args] of [['send_wifi', { bytes: [1], host: 'h', port: 1 }], ['print_image', { png: [137] }],
      ['write_favicon_set', { icons: [{ size: 16, bytes: [1] }] }]] as const) {
      await expect((target.__KV_IPC__ as KvIpc).invoke(cmd, args)).rejects.toMatch(/holds a list of numbers; bytes cross as Uint8Array$/);
    }
  });

  it.each(cases)('%s', async (_name, call, cmd, args) => {
    const target: Record<string, unknown> = {};
    const fake = installFakeIpc(target);
    setIpc(target.__KV_IPC__ as KvIpc);
    await call();
    expect(fake.calls().map((c) => [c.cmd, c.args])).toEqual([[cmd, args]]);
  });
});
