import { CanvasView } from '../canvas/CanvasView';
import { ProjectTabs } from '../files/ProjectTabs';
import { ArtboardStrip } from './ArtboardStrip';

export function CanvasArea() {
  return (
    <main className="pm-canvas-area">
      <ProjectTabs />
      <CanvasView />
      <ArtboardStrip />
    </main>
  );
}
