// Run by the window's probe (KV_PAGE_PROBE_SCRIPT) for bridge_bench: sends
// byte chunks to send_wifi the way the Plotter dialog does (the bytes as a
// list of numbers in the JSON arguments) and times each call from the
// invoke to its answer. `input`: {host, port, sizes, rounds}.
const given = JSON.parse(input);
// Let the page finish booting first, so its start-up work is not timed.
for (const end = Date.now() + 60000; !document.querySelector('.pm-project-tab') && Date.now() < end;) {
  await new Promise((r) => setTimeout(r, 50));
}
// Besides the whole call: the arguments' JSON text alone, and the same
// arguments to a command that does not exist (the bridge's transport and
// its answer, with no decoding or sending).
const timed = async (f) => {
  const start = performance.now();
  await f();
  return performance.now() - start;
};
const results = [];
for (const size of given.sizes) {
  const bytes = Array.from(new Uint8Array(size), (_, i) => (i * 7) & 0xff);
  const args = { bytes, host: given.host, port: given.port };
  const ms = [], stringify = [], transport = [];
  for (let round = 0; round < given.rounds; round++) {
    try {
      ms.push(await timed(() => window.__KV_IPC__.invoke('send_wifi', args)));
    } catch (e) {
      return JSON.stringify({ error: String(e) });
    }
    stringify.push(await timed(async () => JSON.stringify(args)));
    transport.push(await timed(() => window.__KV_IPC__.invoke('bench_no_such_command', args).catch(() => {})));
  }
  results.push({ size, ms, stringify, transport });
}
return JSON.stringify({ results });
