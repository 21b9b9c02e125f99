// Probe body (KV_PAGE_PROBE_SCRIPT) for window_frames.sh: when the Start
// screen shows, with the page's own timeline (epoch milliseconds).
const probed = performance.timeOrigin + performance.now();
const shown = await until(() => document.querySelector('.pm-start'), 60000);
const at = performance.timeOrigin + performance.now();
const nav = performance.getEntriesByType('navigation')[0];
const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('.wasm'));
const paint = performance.getEntriesByType('paint').map((e) => [e.name, Math.round(e.startTime)]);
return JSON.stringify({
  shown: !!shown,
  origin: performance.timeOrigin,
  probed: probed - performance.timeOrigin,
  start: at - performance.timeOrigin,
  domContentLoaded: nav ? nav.domContentLoadedEventEnd : null,
  load: nav ? nav.loadEventEnd : null,
  wasmFetched: wasm ? wasm.responseEnd : null,
  paint,
});
