// The page's entry, kept small: it starts what a launch waits for longest
// (the engine's compile and the recovery snapshot's read, in boot.ts), then
// loads the interface, which mounts itself, and after it the editor's chunk,
// which the interface mounts behind the Start screen.
import './boot';
import { loadEditorParts } from './shell/editorParts';

void import('./app');
// A failure surfaces where the parts are mounted.
loadEditorParts().catch(() => {});
