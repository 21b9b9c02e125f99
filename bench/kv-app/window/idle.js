// Probe body for window_frames.sh: the Start screen closed, the page left
// alone on its empty artboard. Says "KV-BENCH idle" on the console when the
// quiet time starts (the script times the processes from there).
await until(() => document.querySelector('.pm-start'), 60000);
// The first size offered: an empty artboard; then the first run's tour skipped.
document.querySelector('.pm-start-size')?.click();
await until(() => !document.querySelector('.pm-start'), 5000);
const skip = await until(() => Array.from(document.querySelectorAll('button')).find((b) => b.textContent.trim() === 'Skip tour'), 5000);
skip?.click();
// The mascot may still be finishing what it had to say: quiet starts when nothing runs.
const runningNow = () => document.getAnimations().filter((a) => a.playState === 'running');
const quietAt = performance.now();
await until(() => runningNow().length === 0, 30000);
const waited = Math.round(performance.now() - quietAt);
await new Promise((r) => setTimeout(r, 1000));
const running = runningNow().map((a) => `${a.animationName ?? a.constructor.name} ${a.effect?.getTiming().iterations}`);
console.log('KV-BENCH idle');
await new Promise((r) => setTimeout(r, 20000));
return JSON.stringify({ startClosed: !document.querySelector('.pm-start'), tourSkipped: !!skip, animationsEndedAfterMs: waited, running });
