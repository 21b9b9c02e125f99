// Probe body (KV_PAGE_PROBE_SCRIPT) for window_frames.sh: the frame that
// shows the Start screen, with the page's own timeline (epoch milliseconds).
const probed = performance.timeOrigin + performance.now();
const found = () => document.querySelector('.pm-start');
const shown = found() || (await new Promise((resolve) => {
  const watch = new MutationObserver(() => {
    if (!found()) return;
    watch.disconnect();
    resolve(true);
  });
  watch.observe(document.documentElement, { childList: true, subtree: true });
  setTimeout(() => resolve(false), 60000);
}));
// The frame that draws it.
await new Promise((r) => requestAnimationFrame(r));
const at = performance.timeOrigin + performance.now();
const nav = performance.getEntriesByType('navigation')[0];
// The page's own steps of its start, where it marks them.
const marks = Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, Math.round(m.startTime)]));
return JSON.stringify({
  shown: !!shown,
  origin: performance.timeOrigin,
  probed: probed - performance.timeOrigin,
  start: at - performance.timeOrigin,
  domContentLoaded: nav ? nav.domContentLoadedEventEnd : null,
  load: nav ? nav.loadEventEnd : null,
  marks,
});
