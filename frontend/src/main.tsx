// The page's entry, kept small: it starts what a launch waits for longest
// (the engine's compile and the recovery snapshot's read, in boot.ts), then
// loads the interface, which mounts itself. The editor's own chunk is fetched
// only when the interface mounts it, behind the Start screen: parsing it
// earlier held up the engine's compile, which shares the page's thread.
import './boot';

void import('./app');
