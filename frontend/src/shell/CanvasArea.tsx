import clsx from 'clsx';
import { Plus } from 'lucide-react';
import { CanvasView } from '../canvas/CanvasView';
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

export function CanvasArea() {
  return (
    <main className="pm-canvas-area">
      <ProjectTabs />
      <CanvasView />
      <SheetTabs />
    </main>
  );
}
