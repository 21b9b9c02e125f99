import clsx from 'clsx';
import { CanvasView } from '../canvas/CanvasView';
import { useEditorStore } from '../store/EditorProvider';
import { ProjectTabs } from '../files/ProjectTabs';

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
