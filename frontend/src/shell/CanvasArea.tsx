import clsx from 'clsx';
import { Plus } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useEditorStore } from '../store/EditorProvider';
import { NEW_DOC_PX } from '../store/units';

function ProjectTabs() {
  const { store, projects, activeProject } = useEditorStore();
  return (
    <div className="pm-project-tabs" data-tour="project-tabs" role="tablist">
      {projects.map((p, i) => (
        <button key={p.id} type="button" role="tab" aria-selected={i === activeProject}
          className={clsx('pm-project-tab', i === activeProject && 'pm-project-tab-active')}
          onClick={() => store.selectProject(i)}>
          <span className="pm-project-tab-name">{p.name}</span>
          {p.dirty && <span className="pm-dirty-mark" aria-label="unsaved">•</span>}
        </button>
      ))}
      <button type="button" className="pm-icon-button pm-project-new" aria-label="New document"
        onClick={() => store.newProject(NEW_DOC_PX, NEW_DOC_PX)}>
        <Plus aria-hidden />
      </button>
    </div>
  );
}

function SheetTabs() {
  const { store, sheetNames, activeSheet } = useEditorStore();
  return (
    <div className="pm-sheet-tabs" data-tour="sheet-tabs" role="tablist">
      {sheetNames.map((name, i) => (
        <button key={`${i}:${name}`} type="button" role="tab" aria-selected={i === activeSheet}
          className={clsx('pm-sheet-tab', i === activeSheet && 'pm-sheet-tab-active')}
          onClick={() => store.selectSheet(i)}>
          {name}
        </button>
      ))}
    </div>
  );
}

/** The drawing surface; for now it shows the artboard fitted into the view. */
function Canvas() {
  const { store, revision, activeProject } = useEditorStore();
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = ref.current;
    const ctx = canvas?.getContext('2d');
    if (!canvas || !ctx) return;
    const { clientWidth: cw, clientHeight: ch } = canvas;
    canvas.width = cw * devicePixelRatio;
    canvas.height = ch * devicePixelRatio;
    ctx.setTransform(devicePixelRatio, 0, 0, devicePixelRatio, 0, 0);
    ctx.clearRect(0, 0, cw, ch);
    const { width, height } = store.editor;
    const scale = Math.min((cw - 40) / width, (ch - 40) / height);
    if (!(scale > 0)) return;
    ctx.fillStyle = store.editor.background() ?? '#ffffff';
    ctx.fillRect((cw - width * scale) / 2, (ch - height * scale) / 2, width * scale, height * scale);
  }, [store, revision, activeProject]);
  return <canvas ref={ref} className="pm-canvas" data-tour="canvas" />;
}

export function CanvasArea() {
  return (
    <main className="pm-canvas-area">
      <ProjectTabs />
      <div className="pm-canvas-frame">
        <div className="pm-ruler-corner" />
        <div className="pm-ruler pm-ruler-h" />
        <div className="pm-ruler pm-ruler-v" />
        <Canvas />
      </div>
      <SheetTabs />
    </main>
  );
}
