import { afterEach, describe, expect, it } from 'vitest';
import { type FakeIpcConfig, installFakeIpc } from '../../bridge/fakeIpc';
import { type KvIpc, setIpc } from '../../bridge/ipc';
import {
  chunkSender, cutterLabel, formatDuration, gcodeLines, type GeneratedJob, runJob, type Target, usbWhere,
} from './send';

afterEach(() => setIpc(null));

function fake(config: FakeIpcConfig) {
  const target: Record<string, unknown> = {};
  const handle = installFakeIpc(target, config);
  setIpc(target.__KV_IPC__ as KvIpc);
  return handle;
}

const base: Target = { transport: 'wifi', cutter: null, port: null, baud: 115200, waitOk: true,
  host: '127.0.0.1', wifiPort: 8080, queue: null };
const pen = { label: 'Pen', color: '#ff0000', objects: ['Star'] };

describe('status sentences', () => {
  it.each([
    [9949, '9.9 s'], [9950, '10 s'], [59_499, '59 s'], [61_000, '1 min 1 s'], [0, '0.0 s'], [120_000, '2 min 0 s'],
  ])('%d ms reads %s', (ms, text) => expect(formatDuration(ms)).toBe(text));

  it('USB routes and endpoints', () => {
    expect(usbWhere({ bytes: 1, interface: 0, endpoint: 129, kind: 'bulk', route: 'libusb' }))
      .toBe('over USB (libusb, interface 0, bulk endpoint 0x81)');
    expect(usbWhere({ bytes: 1, interface: 0, endpoint: 2, kind: 'bulk', route: 'usbprint' }))
      .toBe('over USB (printer-class interface)');
  });

  it.each([
    ['a\nb\nc\n', ['a', 'b', 'c']], ['a\r\nb', ['a', 'b']], ['a\n\nb\n', ['a', '', 'b']], ['', []],
  ])('G-code %j splits into %j', (text, lines) => expect(gcodeLines(text)).toEqual(lines));

  it.each([
    [{ vid: 0x1a2b, pid: 0x0c, serial: 'S1', name: 'Skycut C', profile_certain: true, model: 'SC' }, 'Skycut C (SC, 1a2b:000c #S1)'],
    [{ vid: 1, pid: 2, name: 'Skycut C', profile_certain: true }, 'Skycut C (0001:0002)'],
    [{ vid: 1, pid: 2, name: 'Skycut C', profile_certain: false, model: 'X9' }, 'X9 (0001:0002)'],
    [{ vid: 1, pid: 2 }, '0001:0002'],
  ])('cutter %j labelled %s', (c, text) => expect(cutterLabel(c)).toBe(text));
});

describe('the send loop over real bridge calls', () => {
  const threeParts: GeneratedJob = { format: 'hpgl', cancel: 'PU;', chunks: [
    { text: 'IN;PD1,1;', next_tool: pen }, { text: 'SP2;', next_tool: { label: 'Blade' } }, { text: 'PU;' }] };

  it('each Wi-Fi send carries one chunk as UTF-8 and the total is reported', async () => {
    const ipc = fake({ answers: { send_wifi: 5 } });
    const job: GeneratedJob = { format: 'hpgl', cancel: 'X', chunks: [{ text: 'é;', next_tool: pen }, { text: 'PU;' }] };
    const prompts: unknown[] = [];
    const out = await runJob(job, chunkSender(base) as never, async (...a) => { prompts.push(a); return true; });
    expect(ipc.calls('send_wifi').map((c) => c.args)).toEqual([
      { bytes: Uint8Array.of(0xc3, 0xa9, 0x3b), host: '127.0.0.1', port: 8080 },
      { bytes: Uint8Array.of(0x50, 0x55, 0x3b), host: '127.0.0.1', port: 8080 }]);
    expect(prompts).toEqual([[pen, 1, 2]]);
    expect(out).toEqual({ ok: true, error: null, status: 'Sent all 2 parts, 10 bytes in total, over Wi-Fi to 127.0.0.1:8080.' });
  });

  it('Stop job sends the cancel text and counts without it', async () => {
    const ipc = fake({ answers: { send_wifi: 9 } });
    const out = await runJob(threeParts, chunkSender(base) as never, async () => false);
    expect(ipc.calls('send_wifi').map((c) => c.args!.bytes)).toEqual([
      new TextEncoder().encode('IN;PD1,1;'), new TextEncoder().encode('PU;')]);
    expect(out.ok).toBe(false);
    expect(out.status).toBe('Stopped after part 1 of 3. The job was ended cleanly (9 bytes sent over Wi-Fi to '
      + '127.0.0.1:8080); Pen #ff0000: Star was not run.');
  });

  it('a transport error ends the job without a cancel', async () => {
    const ipc = fake({ failures: { send_wifi: 'Could not connect to 127.0.0.1:8080.' } });
    const out = await runJob(threeParts, chunkSender(base) as never, async () => true);
    expect(ipc.calls('send_wifi')).toHaveLength(1);
    expect(out).toEqual({ ok: false, status: null, error: 'Could not connect to 127.0.0.1:8080.' });
  });

  it('G-code over serial streams lines; other jobs go as bytes', async () => {
    const ipc = fake({});
    const serial = { ...base, transport: 'serial' as const, port: '/dev/pts/7', baud: 9600, waitOk: false };
    const g = await runJob({ format: 'gcode', cancel: '', chunks: [{ text: 'a\nb\nc\n' }] }, chunkSender(serial) as never, async () => true);
    expect(g.status).toBe('Streamed 3 lines to /dev/pts/7.');
    expect(ipc.calls('stream_gcode')[0].args).toEqual({ lines: ['a', 'b', 'c'], port: '/dev/pts/7', baud: 9600, waitOk: false });
    const h = await runJob({ format: 'hpgl', cancel: '', chunks: [{ text: 'IN;' }] }, chunkSender(serial) as never, async () => true);
    expect(h.status).toBe('Sent 3 bytes to /dev/pts/7.');
  });

  it('USB adds the machine time; queue counts bytes', async () => {
    fake({ answers: { send_to_cutter: { bytes: 4, interface: 1, endpoint: 1, kind: 'bulk', route: 'libusb', elapsed_ms: 61_000 } } });
    const usb = { ...base, transport: 'usb' as const, cutter: { vid: 1, pid: 2, serial: null } };
    const out = await runJob({ format: 'hpgl', cancel: '', chunks: [{ text: 'IN;' }] }, chunkSender(usb) as never, async () => true);
    expect(out.status).toBe('Sent 4 bytes over USB (libusb, interface 1, bulk endpoint 0x01). The machine took 1 min 1 s to accept it.');
    fake({});
    const q = await runJob({ format: 'hpgl', cancel: '', chunks: [{ text: 'IN;' }] },
      chunkSender({ ...base, transport: 'queue', queue: 'Cutter' }) as never, async () => true);
    expect(q.status).toBe('Sent 3 bytes to Cutter.');
  });

  it.each([
    ['usb', 'No cutter selected.'], ['serial', 'No serial port selected.'], ['queue', 'No print queue selected.'],
  ] as const)('%s without a target: %s', (transport, text) => {
    expect(chunkSender({ ...base, transport })).toBe(text);
  });
});
