import fs from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import * as commands from './commands';
import { installFakeIpc } from './fakeIpc';
import { type KvIpc, setIpc } from './ipc';

afterEach(() => setIpc(null));

/**
 * The native command index, read from the table the shell dispatches from:
 * each command's name and the argument keys its binding decodes.
 */
function nativeIndex(): Map<string, string[]> {
  const source = fs.readFileSync(path.join(import.meta.dirname, '../../../app/src/commands/commands.cpp'), 'utf8');
  const table = source.slice(source.indexOf('const Command commands[] = {'));
  const index = new Map<string, string[]>();
  for (const m of table.matchAll(/\{"([a-z_]+)",\s*"([A-Za-z,]*)",/g)) index.set(m[1], m[2] ? m[2].split(',') : []);
  return index;
}

const bytes = Uint8Array.of(1, 2);
const job = { docJson: '{}', options: { passes: 1 }, only: null };
// One call of every wrapper; what it sends is checked against the native index.
const calls: Record<keyof typeof commands, () => Promise<unknown>> = {
  fileDigest: () => commands.fileDigest('/a'),
  readTextFile: () => commands.readTextFile('/a'),
  readBinaryFile: () => commands.readBinaryFile('/a'),
  writeTextFile: () => commands.writeTextFile('/a', 'x'),
  writeBinaryFile: () => commands.writeBinaryFile('/a.pdf', bytes),
  takePendingOpenFiles: () => commands.takePendingOpenFiles(),
  writeRecovery: () => commands.writeRecovery([{ docPath: null, doc: '{}', key: 't1' }]),
  stageRecoveryText: () => commands.stageRecoveryText('t1', 0, bytes),
  readRecovery: () => commands.readRecovery(),
  clearRecovery: () => commands.clearRecovery(),
  armCloseGuard: () => commands.armCloseGuard(false),
  confirmClose: () => commands.confirmClose(),
  appVersion: () => commands.appVersion(),
  writeFaviconSet: () => commands.writeFaviconSet('/icons', [{ size: 16, bytes }], '<svg/>', { name: 'n', background: '#fff' }),
  listPrinters: () => commands.listPrinters(),
  printerMargins: () => commands.printerMargins('Office', 'A4'),
  printerCapabilities: () => commands.printerCapabilities('Office'),
  printerOptions: () => commands.printerOptions('Office'),
  pageLayout: () => commands.pageLayout({ printer: 'Office', pageSize: 'A4', orientation: 'portrait', scaling: 'fit',
    artWidthMm: 10, artHeightMm: 10, content: null }),
  printImage: () => commands.printImage({ png: bytes, printer: null, copies: 1, fit: true, orientation: 'portrait',
    options: {}, renderScale: 2, exact: false, docJson: '{}', regMarks: {} }),
  sendToPrintQueue: () => commands.sendToPrintQueue(bytes, 'Office'),
  machineCatalog: () => commands.machineCatalog(),
  listCutters: () => commands.listCutters(null),
  probeCutters: () => commands.probeCutters(),
  listSerialPorts: () => commands.listSerialPorts(),
  testWifi: () => commands.testWifi('10.0.0.5', 9100, 'generic-hpgl'),
  plotPreview: () => commands.plotPreview(job).catch(() => null),
  generateJob: () => commands.generateJob(job),
  generateHpgl: () => commands.generateHpgl(job),
  generateGcode: () => commands.generateGcode(job),
  sendToCutter: () => commands.sendToCutter(bytes, 0x1234, 0x5678, null),
  sendSerial: () => commands.sendSerial(bytes, '/dev/ttyUSB0', 9600),
  streamGcode: () => commands.streamGcode(['G0 X0'], '/dev/ttyUSB0', 115200, true),
  sendWifi: () => commands.sendWifi(bytes, '10.0.0.5', 9100),
  registrationMarks: () => commands.registrationMarks('{}', { enabled: true }, true),
  alignmentPattern: () => commands.alignmentPattern('fine', {}),
  vectorizeImage: () => commands.vectorizeImage('/a.png', {}),
  imageHasTransparentBackground: () => commands.imageHasTransparentBackground('/a.png'),
  transparentCutout: () => commands.transparentCutout('/a.png'),
  svgClip: () => commands.svgClip('<svg/>'),
  halftoneFromImage: () => commands.halftoneFromImage('/a.png', {}, {}),
  encodeWebp: () => commands.encodeWebp(bytes, 0.9).catch(() => null),
  halftoneFromPng: () => commands.halftoneFromPng('data:x', {}, {}),
  listFontFamilies: () => commands.listFontFamilies(),
  listFontFaces: () => commands.listFontFaces('Inter'),
  fontBytes: () => commands.fontBytes('Inter').catch(() => null),
  textOutline: () => commands.textOutline({ text: 'A' }, { type: 'straight' }, { type: 'none' }),
  googleFontsAvailable: () => commands.googleFontsAvailable(),
  googleFontsCatalog: () => commands.googleFontsCatalog(),
  listDownloadedFonts: () => commands.listDownloadedFonts(),
  downloadGoogleFont: () => commands.downloadGoogleFont('Inter'),
  libraryCatalog: () => commands.libraryCatalog(false),
  libraryItemSvg: () => commands.libraryItemSvg('star'),
  checkForUpdate: () => commands.checkForUpdate(),
  installUpdate: () => commands.installUpdate(),
  sendSupportRequest: () => commands.sendSupportRequest({ kind: 'bug', name: 'A', email: 'a@b.c', subject: 's', message: 'm' }),
};

describe('native command wrappers', () => {
  const index = nativeIndex();

  it('reads the native index', () => {
    expect(index.get('generate_job')).toEqual(['docJson', 'options', 'only']);
    expect(index.size).toBeGreaterThan(50);
  });

  it('refuses bytes given as a list of numbers, as the shell\'s bridge never carries one', async () => {
    const target: Record<string, unknown> = {};
    installFakeIpc(target);
    setIpc(target.__KV_IPC__ as KvIpc);
    for (const [cmd, args] of [['send_wifi', { bytes: [1], host: 'h', port: 1 }], ['print_image', { png: [137] }],
      ['write_favicon_set', { icons: [{ size: 16, bytes: [1] }] }]] as const) {
      await expect((target.__KV_IPC__ as KvIpc).invoke(cmd, args)).rejects.toMatch(/holds a list of numbers; bytes cross as Uint8Array$/);
    }
  });

  it.each(Object.entries(calls))('%s sends a command of the index with argument keys it decodes', async (_name, call) => {
    const target: Record<string, unknown> = {};
    const fake = installFakeIpc(target);
    setIpc(target.__KV_IPC__ as KvIpc);
    await call();
    const sent = fake.calls();
    expect(sent).toHaveLength(1);
    const { cmd, args } = sent[0];
    expect(index.has(cmd), `${cmd} is not a native command`).toBe(true);
    const unknown = Object.keys(args ?? {}).filter((k) => !index.get(cmd)!.includes(k));
    expect(unknown, `${cmd} decodes ${index.get(cmd)!.join(', ')}`).toEqual([]);
  });
});
