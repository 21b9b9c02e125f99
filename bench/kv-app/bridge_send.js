// Run by the window's probe (KV_PAGE_PROBE_SCRIPT) for bridge_bench: sends
// byte chunks to send_wifi the way the Plotter dialog does (the bytes as a
// list of numbers in the JSON arguments) and times each call from the
// invoke to its answer. `input`: {host, port, sizes, rounds}.
const given = JSON.parse(input);
const results = [];
for (const size of given.sizes) {
  const bytes = Array.from(new Uint8Array(size), (_, i) => (i * 7) & 0xff);
  const ms = [];
  for (let round = 0; round < given.rounds; round++) {
    const start = performance.now();
    try {
      await window.__KV_IPC__.invoke('send_wifi', { bytes, host: given.host, port: given.port });
    } catch (e) {
      return JSON.stringify({ error: String(e) });
    }
    ms.push(performance.now() - start);
  }
  results.push({ size, ms });
}
return JSON.stringify({ results });
