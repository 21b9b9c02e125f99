// What a start waits for longest begins before the interface's script has
// been fetched: the engine's code is fetched and compiled (on the browser's
// own threads, while it streams in) and instantiated, and the recovery
// snapshot is asked for.
// Imported first by main.tsx; a failure of either surfaces where it is
// awaited (the engine's start, the recovery check).
import { compiledEngine, initEngine } from './engine/loader';
import { readRecoveryAhead } from './shell/recoveryRead';

// The start's steps are marked on the page's timeline for the launch benchmark.
performance.mark('kv-boot');
compiledEngine().then(() => performance.mark('kv-compiled'), () => {});
// The page's engine is then made at once, whether or not the interface's
// script is in yet (its provider awaits the same promise).
initEngine().catch(() => {});
readRecoveryAhead();
