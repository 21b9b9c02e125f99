// Run by the window's probe (KV_PAGE_PROBE_SCRIPT) for bridge_bench: sends
// byte chunks to send_wifi the way the Plotter dialog does (a Uint8Array in
// the arguments, which the bridge posts as bytes) and times each call from
// the invoke to its answer. `input`: {host, port, sizes, rounds}.
const given = JSON.parse(input);
// Let the page finish booting first, so its start-up work is not timed.
for (const end = Date.now() + 60000; !document.querySelector('.pm-project-tab') && Date.now() < end;) {
  await new Promise((r) => setTimeout(r, 50));
}
const kv = window.__KV_IPC__;
const channel = window.webkit.messageHandlers.kv;
const timed = async (f) => {
  const start = performance.now();
  await f();
  return performance.now() - start;
};
// The two other forms bytes could take, to a command that does not exist
// (the page's encoding, the crossing and the native side's reading of the
// arguments, no sending): base64 text in the JSON arguments of a script
// message, and a list of numbers as before.
const viaMessage = async (args) => {
  const reply = await channel.postMessage({ cmd: 'bench_no_such_command', args: JSON.stringify(args) });
  if (reply[0] !== 2) throw 'the command was found';
};
const base64 = (bytes) => {
  if (typeof bytes.toBase64 === 'function') return bytes.toBase64();
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
};
const results = [];
for (const size of given.sizes) {
  const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 7) & 0xff);
  const args = { bytes, host: given.host, port: given.port };
  const ms = [], transport = [], asBase64 = [], asList = [];
  for (let round = 0; round < given.rounds; round++) {
    try {
      ms.push(await timed(() => kv.invoke('send_wifi', args)));
    } catch (e) {
      return JSON.stringify({ error: String(e) });
    }
    transport.push(await timed(() => kv.invoke('bench_no_such_command', args).catch(() => {})));
    asBase64.push(await timed(() => viaMessage({ bytes: base64(bytes), host: given.host, port: given.port })));
    asList.push(await timed(() => viaMessage({ bytes: Array.from(bytes), host: given.host, port: given.port })));
  }
  results.push({ size, ms, transport, base64: asBase64, list: asList, toBase64: typeof bytes.toBase64 === 'function' });
}
// The autosave's crossing: three 12 MB project texts to write_recovery,
// staged as the autosave stages them (1 MB parts to stage_recovery_text, one
// per task, then the write naming them), whole as Blobs of text (posted as
// bytes, how the snapshot crossed before) and as JSON text in a script
// message (before that). Beside the whole call, the longest the page's main
// thread stayed busy meanwhile, seen by a ticker that runs whenever the
// thread is free.
const stalls = async (f) => {
  let last = performance.now(), longest = 0, running = true;
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  const start = performance.now();
  await f();
  const ms = performance.now() - start;
  running = false;
  longest = Math.max(longest, performance.now() - last);
  return { ms, longest };
};
const text = (k) => JSON.stringify({ korvantile: 2, sheets: [{ doc: { layers: [{ objects: [{ id: k,
  image: 'data:image/png;base64,' + 'QUJD'.repeat(3_000_000) }] }] } }] });
const docs = [1, 2, 3].map(text);
const blobs = docs.map((d) => new Blob([d], { type: 'text/plain;charset=utf-8' }));
const encoded = docs.map((d) => new TextEncoder().encode(d));
const recovery = { staged: [], posted: [], message: [], size: docs.reduce((n, d) => n + d.length, 0) };
const nextTurn = () => new Promise((resolve) => {
  const c = new MessageChannel();
  c.port1.onmessage = () => { c.port1.close(); resolve(); };
  c.port2.postMessage(null);
});
for (let round = 0; round < given.rounds; round++) {
  recovery.staged.push(await stalls(async () => {
    for (const [i, bytes] of encoded.entries()) {
      for (let at = 0; at < bytes.length; at += 1 << 20) {
        // Each part copied out of the engine's memory as the autosave's are.
        await kv.invoke('stage_recovery_text', { key: `tab-${i}`, at, bytes: bytes.slice(at, at + (1 << 20)) });
        await nextTurn();
      }
    }
    await kv.invoke('write_recovery', {
      projects: encoded.map((b, i) => ({ docPath: null, key: `tab-${i}`, staged: b.length })) });
  }));
  recovery.posted.push(await stalls(() => kv.invoke('write_recovery', {
    projects: blobs.map((doc, i) => ({ docPath: null, doc, key: `tab-${i}` })) })));
  recovery.message.push(await stalls(async () => {
    const reply = await channel.postMessage({ cmd: 'write_recovery',
      args: JSON.stringify({ projects: docs.map((doc) => ({ docPath: null, doc })) }) });
    if (reply[0] === 2) throw reply[1];
  }));
}
await kv.invoke('clear_recovery');
return JSON.stringify({ results, recovery });
