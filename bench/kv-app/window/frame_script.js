// Shared by the drag probes of window_frames.sh (runs before the probe's own
// body): times the page's script per painted frame. Every animation frame
// callback and every pointer move's dispatch (from the window's capturing
// listener, first, to its bubbling one, last) is a span of script; the
// frames are counted by a callback of the window's own, not timed. After
// the drag, `scriptPerFrame(from)` sums the spans between consecutive
// frames from `from` on, over the frames that ran any (the painted ones):
// p50 and p95 of a frame's script and the mean.
const framesSeen = [];
const scriptSpans = [];
const ownFrame = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (callback) => ownFrame((t) => {
  const start = performance.now();
  try {
    callback(t);
  } finally {
    scriptSpans.push([start, performance.now(), 'frame']);
  }
});
let moveStart = null;
window.addEventListener('pointermove', () => { moveStart = performance.now(); }, { capture: true });
window.addEventListener('pointermove', () => {
  if (moveStart !== null) scriptSpans.push([moveStart, performance.now(), 'move']);
  moveStart = null;
});
let counting = true;
const countFrame = () => { framesSeen.push(performance.now()); if (counting) ownFrame(countFrame); };
ownFrame(countFrame);
const stopCounting = () => { counting = false; };
const quantile = (list, q) => {
  const s = [...list].sort((a, b) => a - b);
  return s.length ? Math.round(s[Math.min(s.length - 1, Math.floor(q * s.length))] * 10) / 10 : null;
};
const scriptPerFrame = (from) => {
  const frames = framesSeen.filter((t) => t >= from);
  const per = [];
  for (let i = 1; i < frames.length; i++) {
    let sum = 0;
    for (const [a, b] of scriptSpans) if (b > frames[i - 1] && b <= frames[i]) sum += b - a;
    if (sum > 0) per.push(sum);
  }
  const mean = per.length ? Math.round((per.reduce((a, b) => a + b, 0) / per.length) * 10) / 10 : null;
  // Of that, the pointer moves' dispatch and the animation frames' callbacks, each as a mean per painted frame.
  const share = (kind) => (per.length ? Math.round((scriptSpans.filter(([, b, k]) => k === kind && b > frames[0] &&
    b <= frames[frames.length - 1]).reduce((sum, [a, b]) => sum + b - a, 0) / per.length) * 10) / 10 : null);
  return { frames: frames.length, paintedFrames: per.length, scriptPerFrameP50: quantile(per, 0.5), scriptPerFrameP95: quantile(per, 0.95),
    scriptPerFrameMean: mean, movesPerFrameMean: share('move'), framesPerFrameMean: share('frame') };
};
