// The front end's single shared state: open projects (each with its own
// engine document), selection, tool, modes, dialog flags and the
// preference-backed values. The store is the only place that creates,
// replaces or frees engine documents. Operations complete synchronously.
import type { Editor, Engine } from '../engine/editor';
import { importInWorker, type ImportOptions } from '../engine/importClient';
import { type ImportedProject, type ImportJob, type ImportKind, TOO_MUCH_MEMORY } from '../engine/importMessages';
import { ENGINE_STOPPED } from '../engine/binding';
import { loadProjectText, nextTask } from '../engine/sliceLoad';
import { readItemsInParts } from '../canvas/itemSource';
import type {
  DocSettings, EngineGuide, EngineRecord, ExportPreset, GridStyle, RegMarkSettings, Unit, ViewSettings,
} from '../engine/records';
import { cssToHex } from './colors';
import {
  type ArrowDefaults, clamp, clampGridFactor, normalizeArrow, positiveOr, Prefs, type PrefValues,
  readPrefValues, withRegMarkDefaults,
} from './prefs';
import {
  DIALOG_FLAGS, type ArrayType, type DialogFlag, type MachinesState, type NodeRef, type Paint,
  type Project, type ProjectView, type StoreState, type ViewControls, type WeedSession,
} from './state';
import { baseName, NEW_DOC_PX } from './units';

export type FileKind = string;

export interface StoreOptions {
  prefs: Prefs;
  /** Applies a colour theme to the page (boot owns how). */
  applyTheme?: (theme: 'dark' | 'light') => void;
  /** Reads a vector file into project text away from the page's engine: an import worker unless a test says otherwise. */
  importFile?: (job: ImportJob, options: ImportOptions) => Promise<ImportedProject>;
}

const BYTE_KINDS = new Set(['pdf', 'eps', 'ai']);

interface ImportRun {
  name: string;
  signal: AbortSignal;
  /** Shows the import as starting (false) or reading (true). */
  show: (reading: boolean) => void;
  end: () => void;
}

function sameNode(a: NodeRef, b: NodeRef): boolean {
  return a.si === b.si && a.ai === b.ai;
}

function sameNames(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((n, i) => n === b[i]);
}

function lastOrNull<T>(list: readonly T[]): T | null {
  return list.length ? list[list.length - 1] : null;
}

export class EditorStore {
  private state: StoreState;
  private readonly listeners = new Set<() => void>();
  private readonly toFree: Editor[] = [];
  private nextProjectId = 1;
  private nextUntitled = 1;
  private nextGuideId = 1;
  private viewControls: ViewControls | null = null;
  private readonly prefs: Prefs;
  /** The engine document and change count the state last described. */
  private seenEditor: Editor | null = null;
  private seenChanges = -1;
  /** The imports under way, each with the Cancel that ends its worker. */
  private readonly imports = new Map<number, AbortController>();
  private nextImport = 1;

  constructor(private readonly engine: Engine, private readonly options: StoreOptions) {
    this.prefs = options.prefs;
    const prefValues = readPrefValues(this.prefs);
    const flags = Object.fromEntries(DIALOG_FLAGS.map((f) => [f, false])) as Record<DialogFlag, boolean>;
    this.state = {
      ...prefValues,
      ...flags,
      projects: [],
      activeProject: 0,
      selectedIds: [], selectedId: null, nodeSelIds: [], nodeSel: null,
      tool: 'select', previousTool: 'select',
      revision: 0, docChange: 0,
      showStart: true,
      machines: { machines: [], activeId: null },
      previewToolpath: null, regMarkOverlay: null, cutHeat: null, printerMargins: null,
      arrayOpen: false, arrayType: 'xy', pickArrayPath: false, arrayPathId: null,
      modelPanel: { open: false, path: null, nonce: 0 },
      pickPathFor: null, pickPathPurpose: 'baseline',
      roundSession: null, warpSession: null, pickWarpPath: false, cropRect: null, weedSession: null,
      activePaint: 'fill', colorChooserTarget: 'paint', lastAutosaveAt: null, importing: null,
      activeSheet: 0, sheetNames: [],
    };
    const first = this.makeProject(this.engine.createEditor(NEW_DOC_PX, NEW_DOC_PX), {
      path: null, dirty: false, view: this.defaultView(), settings: this.defaultSettings(),
    });
    this.update({ projects: [first], activeProject: 0 }, false);
  }

  // ----- subscription

  getState = (): StoreState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Frees closed engine documents; called after the screen has updated. */
  releaseClosed = (): void => {
    for (const editor of this.toFree.splice(0)) editor.free();
  };

  /** Closed documents that are waiting for the next screen update. */
  get pendingFrees(): number {
    return this.toFree.length;
  }

  private update(patch: Partial<StoreState>, bumpRevision = true): void {
    const prev = this.state;
    let next: StoreState = { ...prev, ...patch };
    if (bumpRevision && patch.revision === undefined) next.revision = prev.revision + 1;
    const editor = next.projects[next.activeProject]?.editor;
    if (editor) {
      const docChanged = editor !== this.seenEditor || editor.changeCount !== this.seenChanges;
      if (docChanged) {
        this.seenEditor = editor;
        this.seenChanges = editor.changeCount;
        next.docChange = prev.docChange + 1;
      }
      if (docChanged || next.selectedIds !== prev.selectedIds || next.selectedId !== prev.selectedId) {
        next = this.dropLocked(next, editor);
      }
      if (docChanged) {
        next.activeSheet = editor.activeSheet();
        const names = editor.sheetNames();
        next.sheetNames = sameNames(names, prev.sheetNames) ? prev.sheetNames : names;
      }
    }
    this.state = next;
    for (const l of [...this.listeners]) l();
  }

  /**
   * Selected ids that are locked or no longer exist (no transform) leave the
   * selection, the primary one included; the node selection belongs to the
   * primary object and goes with it.
   */
  private dropLocked(s: StoreState, editor: Editor): StoreState {
    // One engine call for the whole selection, however large.
    const ids = s.selectedId === null ? s.selectedIds : [...s.selectedIds, s.selectedId];
    const usable = new Set(ids.length ? editor.usableIds(ids) : []);
    const kept = s.selectedIds.filter((id) => usable.has(id));
    const primaryGone = s.selectedId !== null && !usable.has(s.selectedId);
    if (kept.length === s.selectedIds.length && !primaryGone) return s;
    const primary = s.selectedId !== null && !primaryGone && (kept.includes(s.selectedId) || kept.length === 0)
      ? s.selectedId : lastOrNull(kept);
    const nodes = primary === s.selectedId ? {} : { nodeSelIds: [], nodeSel: null };
    return { ...s, selectedIds: kept, selectedId: primary, ...nodes };
  }

  // ----- records

  get editor(): Editor {
    return this.active.editor;
  }

  /** The preferences the store reads, for modules that keep their own keys. */
  get preferences(): Prefs {
    return this.prefs;
  }

  private get active(): Project {
    return this.state.projects[this.state.activeProject];
  }

  private defaultView(): ProjectView {
    return {
      showGrid: false, snapToGrid: false, snapToGuides: false, snapToCenters: true, show3d: false,
      camTilt: 0, camTurn: 0, camPivot: null,
      gridStyle: this.prefs.text('gridStyle') === 'dots' ? 'dots' : 'lines',
      gridFactor: clampGridFactor(this.prefs.positive('gridFactor', 1)),
      guides: [],
    };
  }

  private defaultSettings(unit?: Unit): DocSettings {
    return {
      unit: unit ?? (this.prefs.text('unit') === 'mm' ? 'mm' : 'in'),
      regMarks: withRegMarkDefaults(this.prefs.json('regMarks')),
      showMargins: this.prefs.flag('showMargins', true),
    };
  }

  private readView(editor: Editor): ProjectView {
    const v = editor.view();
    const base = this.defaultView();
    if (!v) return base;
    const guides = (v.guides ?? []).map((g) => ({ ...g, id: this.nextGuideId++ }));
    return { ...base, ...v, gridFactor: clampGridFactor(v.gridFactor), guides };
  }

  private readSettings(editor: Editor): DocSettings {
    const s = editor.settings();
    if (!s) return this.defaultSettings();
    return { unit: s.unit === 'mm' ? 'mm' : 'in', regMarks: withRegMarkDefaults(s.regMarks),
      showMargins: s.showMargins !== false };
  }

  private engineView(view: ProjectView): ViewSettings {
    const guides: EngineGuide[] = view.guides.map((g) =>
      g.kind === 'line' ? { kind: 'line', a: g.a, b: g.b } : { kind: g.kind, pos: g.pos });
    return { ...view, show3d: this.state.enable3d && view.show3d, guides };
  }

  private pushView(editor: Editor, view: ProjectView): ProjectView {
    const stored = this.state.enable3d ? view : { ...view, show3d: false };
    editor.setView(this.engineView(stored));
    return stored;
  }

  private makeProject(editor: Editor, init: { path: string | null; dirty: boolean; view: ProjectView;
    settings: DocSettings }, pushed?: ProjectView): Project {
    const view = pushed ?? this.pushView(editor, init.view);
    if (!pushed) editor.setSettings(init.settings);
    const name = init.path ? baseName(init.path) : `Untitled ${this.nextUntitled++}`;
    return { id: this.nextProjectId++, editor, name, docPath: init.path, dirty: init.dirty, view,
      settings: init.settings };
  }

  private untitled(unit?: Unit): Project {
    return this.makeProject(this.engine.createEditor(NEW_DOC_PX, NEW_DOC_PX), {
      path: null, dirty: false, view: this.defaultView(), settings: this.defaultSettings(unit),
    });
  }

  private replaceActive(patch: Partial<Project>, extra: Partial<StoreState> = {}): void {
    const projects = this.state.projects.slice();
    projects[this.state.activeProject] = { ...this.active, ...patch };
    this.update({ projects, ...extra });
  }

  private freeLater(editors: Editor[]): void {
    this.toFree.push(...editors);
  }

  private get noSelection(): Partial<StoreState> {
    return { selectedIds: [], selectedId: null, nodeSelIds: [], nodeSel: null };
  }

  // ----- engine access

  bump = (): void => {
    this.editor.commit();
    this.replaceActive({ dirty: true });
  };

  refresh = (): void => this.update({});

  undo = (): void => this.step('undo');
  redo = (): void => this.step('redo');

  private step(which: 'undo' | 'redo'): void {
    if (this.state.modelPanel.open) return;
    if (!this.editor[which]()) return;
    this.replaceActive({ dirty: true }, this.noSelection);
  }

  // ----- projects

  selectProject = (i: number): void => {
    if (i === this.state.activeProject || !(i >= 0 && i < this.state.projects.length)) return;
    this.update({ activeProject: i, ...this.noSelection });
  };

  newProject = (widthPx: number, heightPx: number, unit?: Unit): void => {
    if (unit) this.prefs.write('unit', unit);
    const project = this.makeProject(this.engine.createEditor(widthPx, heightPx), {
      path: null, dirty: false, view: this.defaultView(), settings: this.defaultSettings(unit),
    });
    const projects = [...this.state.projects, project];
    this.update({ projects, activeProject: projects.length - 1, showStart: false, ...this.noSelection });
  };

  /**
   * Reads an SVG, DXF, PDF, EPS or AI file into project text in an import
   * worker, starting from a document the size of the active one, while
   * `importing` shows it; `cancelImport` ends it. Rejects with the failure's
   * sentence, or with `ImportCancelled`. No document of the page changes.
   * The answer carries the sentence of an import the importer cut short.
   */
  importToProject = async (path: string, content: string | Uint8Array, kind: ImportKind): Promise<ImportedProject> => {
    const run = this.startImport(baseName(path));
    try {
      return await this.runImport(run, content, kind);
    } finally {
      run.end();
    }
  };

  /** An import under way: shown by `importing` until `end`, ended early by `cancelImport`. */
  private startImport(name: string): ImportRun {
    const id = this.nextImport++;
    const cancel = new AbortController();
    this.imports.set(id, cancel);
    const show = (reading: boolean) => {
      if (!this.imports.has(id)) return;
      if (this.state.importing?.id !== id || this.state.importing.reading !== reading) {
        this.update({ importing: { id, name, reading } }, false);
      }
    };
    show(false);
    return {
      name, signal: cancel.signal, show,
      end: () => {
        this.imports.delete(id);
        if (this.state.importing?.id === id) this.update({ importing: null }, false);
      },
    };
  }

  private runImport = (run: ImportRun, content: string | Uint8Array, kind: ImportKind): Promise<ImportedProject> => {
    const job: ImportJob = { kind, content, fileName: run.name, width: this.editor.width, height: this.editor.height,
      svgDpi: this.state.svgImportDpi, fitArtboard: this.state.fitArtboardToSvg };
    return (this.options.importFile ?? importInWorker)(job, {
      signal: run.signal,
      onStarted: () => run.show(true),
    });
  };

  /** Ends every import under way; each rejects with `ImportCancelled`. */
  cancelImport = (): void => {
    for (const cancel of this.imports.values()) cancel.abort();
  };

  /**
   * Loads a file into a new tab: a project file on the page, a vector file
   * through an import worker first. The page's engine reads the project a
   * slice at a time, so the page and the other tabs answer meanwhile; the
   * import's progress shows (and its Cancel ends) both parts. A failure
   * frees the new document and is passed on unchanged; the open tabs stay
   * as they were. Answers the sentence of an import cut short, if it was.
   */
  openProject = async (path: string, content: string | Uint8Array, kind: FileKind): Promise<string | undefined> => {
    const isBytes = typeof content !== 'string';
    if (isBytes && !BYTE_KINDS.has(kind)) throw `A ${kind} file is read as text, not bytes.`;
    const width = this.editor.width, height = this.editor.height;
    const imported = isBytes || kind === 'svg' || kind === 'dxf';
    const run = this.startImport(baseName(path));
    let editor: Editor;
    let note: string | undefined;
    let view: ProjectView;
    let settings: DocSettings;
    try {
      const read = imported
        ? await this.runImport(run, content, kind as ImportKind)
        : { project: content as string, note: undefined };
      note = read.note;
      run.show(true);
      editor = this.engine.createEditor(width, height);
      try {
        await loadProjectText(editor, read.project, { signal: run.signal });
        view = this.pushView(editor, this.readView(editor));
        settings = kind === 'kv' ? this.readSettings(editor) : this.defaultSettings();
        editor.setSettings(settings);
        // The first list of render items (what the canvas and the Objects
        // panel show) is written and read in parts as well, still as reading.
        await readItemsInParts(editor, { signal: run.signal });
      } catch (failure) {
        editor.free();
        // An engine that aborted on the way ran out of memory with this file.
        throw failure === ENGINE_STOPPED ? TOO_MUCH_MEMORY : failure;
      }
    } finally {
      run.end();
    }
    // A large drawing takes its own tasks to read and another to show (the
    // panels and the first frame), so the page answers between them.
    await nextTask();
    const isProject = kind === 'kv';
    const project = this.makeProject(editor, {
      path: isProject ? path : null, dirty: !isProject, view, settings,
    }, view);
    const projects = [...this.state.projects, project];
    this.update({ projects, activeProject: projects.length - 1, showStart: false, ...this.noSelection });
    return note;
  };

  closeProject = (i: number): void => {
    const { projects, activeProject } = this.state;
    if (!(i >= 0 && i < projects.length)) return;
    const closed = projects[i];
    const rest = projects.filter((_, k) => k !== i);
    let active: number;
    if (rest.length === 0) {
      rest.push(this.untitled());
      active = 0;
    } else if (i < activeProject) {
      active = activeProject - 1;
    } else {
      active = Math.min(activeProject, rest.length - 1);
    }
    this.freeLater([closed.editor]);
    const sameDoc = rest[active].editor === this.editor;
    this.update({ projects: rest, activeProject: active, ...(sameDoc ? {} : this.noSelection) });
  };

  restoreProjects = (list: readonly { docPath: string | null; doc: string }[]): boolean => {
    const restored: Project[] = [];
    for (const entry of list) {
      const editor = this.engine.createEditor(NEW_DOC_PX, NEW_DOC_PX);
      try {
        editor.loadJson(entry.doc);
      } catch {
        editor.free();
        continue;
      }
      restored.push(this.makeProject(editor, {
        path: entry.docPath, dirty: true, view: this.readView(editor), settings: this.readSettings(editor),
      }));
    }
    if (restored.length === 0) return false;
    // The recovered tabs join what is open (a file named at start may already be): only a tab with
    // nothing of its own gives way, the untouched untitled one or a clean copy of a recovered file.
    const recoveredPaths = new Set(restored.map((p) => p.docPath).filter((p) => p !== null));
    const givesWay = (p: Project) => !p.dirty && (p.docPath === null || recoveredPaths.has(p.docPath));
    const kept = this.state.projects.filter((p) => !givesWay(p));
    this.freeLater(this.state.projects.filter(givesWay).map((p) => p.editor));
    this.update({ projects: [...kept, ...restored], activeProject: kept.length, showStart: false, ...this.noSelection });
    return true;
  };

  moveProject = (from: number, to: number): void => {
    const n = this.state.projects.length;
    if (from === to || !(from >= 0 && from < n) || !(to >= 0 && to < n)) return;
    const activeOne = this.active;
    const projects = this.state.projects.slice();
    const [moved] = projects.splice(from, 1);
    projects.splice(to, 0, moved);
    this.update({ projects, activeProject: projects.indexOf(activeOne) });
  };

  setDocPath = (path: string | null): void => {
    this.replaceActive(path ? { docPath: path, name: baseName(path) } : { docPath: null });
  };

  markSaved = (): void => this.replaceActive({ dirty: false });

  markProjectSaved = (i: number, path: string): void => {
    if (!(i >= 0 && i < this.state.projects.length)) return;
    const projects = this.state.projects.slice();
    projects[i] = { ...projects[i], docPath: path, name: baseName(path), dirty: false };
    this.update({ projects });
  };

  setShowStart = (show: boolean): void => this.update({ showStart: show });

  syncFromEditor = (): void => {
    const editor = this.editor;
    this.replaceActive({ view: this.readView(editor), settings: this.readSettings(editor) });
  };

  // ----- sheets

  selectSheet = (i: number): void => {
    if (this.editor.setActiveSheet(i)) this.update(this.noSelection);
  };

  addSheet = (widthPx: number, heightPx: number): void => {
    this.editor.addSheet(widthPx, heightPx);
    this.replaceActive({ dirty: true }, this.noSelection);
  };

  duplicateSheet = (i: number): void => {
    if (this.editor.duplicateSheet(i) !== undefined) this.replaceActive({ dirty: true }, this.noSelection);
  };

  removeSheet = (i: number): void => {
    if (this.editor.removeSheet(i)) this.replaceActive({ dirty: true }, this.noSelection);
  };

  renameSheet = (i: number, name: string): void => {
    if (this.editor.renameSheet(i, name)) this.replaceActive({ dirty: true });
  };

  moveSheet = (from: number, to: number): void => {
    if (this.editor.moveSheet(from, to)) this.replaceActive({ dirty: true });
  };

  // ----- selection

  setSelectedId = (id: number | null): void => {
    const ok = id !== null && !this.editor.isLocked(id);
    this.update(ok ? { selectedIds: [id], selectedId: id } : { selectedIds: [], selectedId: null });
  };

  toggleSelected = (id: number): void => {
    const ids = this.state.selectedIds;
    if (ids.includes(id)) {
      const kept = ids.filter((x) => x !== id);
      this.update({ selectedIds: kept, selectedId: lastOrNull(kept) });
    } else if (!this.editor.isLocked(id)) {
      this.update({ selectedIds: [...ids, id], selectedId: id });
    }
  };

  setSelection = (ids: readonly number[]): void => {
    const kept = [...new Set(ids)].filter((id) => !this.editor.isLocked(id));
    this.update({ selectedIds: kept, selectedId: lastOrNull(kept) });
  };

  setNodeSel = (node: NodeRef | null): void =>
    this.update({ nodeSelIds: node ? [node] : [], nodeSel: node });

  setNodeSelection = (list: readonly NodeRef[]): void =>
    this.update({ nodeSelIds: [...list], nodeSel: lastOrNull(list) });

  toggleNodeSel = (node: NodeRef): void => {
    const list = this.state.nodeSelIds;
    if (list.some((n) => sameNode(n, node))) {
      const kept = list.filter((n) => !sameNode(n, node));
      this.update({ nodeSelIds: kept, nodeSel: lastOrNull(kept) });
    } else {
      this.update({ nodeSelIds: [...list, node], nodeSel: node });
    }
  };

  // ----- tools and modes

  setTool = (name: string): void => {
    if (name === this.state.tool) return;
    this.update({ tool: name, previousTool: this.state.tool });
  };

  restorePreviousTool = (): void => this.setTool(this.state.previousTool);

  setArrayOpen = (open: boolean, type?: ArrayType): void =>
    this.update({ arrayOpen: open, ...(type ? { arrayType: type } : {}),
      ...(open ? {} : { pickArrayPath: false }) });

  setPickArrayPath = (on: boolean): void => this.update({ pickArrayPath: on });
  setArrayPathId = (id: number | null): void => this.update({ arrayPathId: id });

  openModelPanel = (path?: string): void => {
    const panel = this.state.modelPanel;
    this.update({ ...this.noSelection,
      modelPanel: { open: true, path: path ?? panel.path, nonce: panel.nonce + 1 } });
  };

  /** The engine's export presets; a failure to list them counts as none. */
  exportPresets = (): ExportPreset[] => {
    try {
      return this.engine.exportPresets();
    } catch {
      return [];
    }
  };

  /** The engine's line fill of a width x height rectangle as path data; a failure previews nothing. */
  hatchPreview = (hatch: EngineRecord, width: number, height: number): string => {
    try {
      return this.engine.hatchPreview(hatch, width, height);
    } catch {
      return '';
    }
  };

  closeModelPanel = (): void => this.update({ modelPanel: { ...this.state.modelPanel, open: false } });

  setPickPathFor = (id: number | null, purpose = 'baseline'): void =>
    this.update({ pickPathFor: id, pickPathPurpose: purpose });

  setRoundSession = (session: unknown): void => this.update({ roundSession: session });
  setWarpSession = (session: unknown): void =>
    this.update({ warpSession: session, ...(session === null ? { pickWarpPath: false } : {}) });
  setPickWarpPath = (on: boolean): void => this.update({ pickWarpPath: on });
  setCropRect = (rect: unknown): void => this.update({ cropRect: rect });

  startWeedLines = (boxId: number, ids: readonly number[], gap: number): boolean => {
    const rect = this.editor.beginWeedLines(ids, boxId, gap);
    if (!rect || rect.length !== 4) return false;
    this.update({ tool: 'select', previousTool: this.state.tool === 'select' ? this.state.previousTool : this.state.tool,
      weedSession: { boxId, ids: [...ids], rect: [rect[0], rect[1], rect[2], rect[3]], gap, lines: [], selected: null } });
    return true;
  };

  /** The panel's lines and selection (or null once the engine's session is over). */
  setWeedSession = (session: WeedSession | null): void => this.update({ weedSession: session });

  endWeedLines = (): void => {
    this.editor.endWeedLines();
    this.update({ weedSession: null });
  };

  setDialogOpen = (flag: DialogFlag, open: boolean): void =>
    this.update({ [flag]: open, ...(flag === 'cutCheckOpen' && !open ? { cutHeat: null } : {}) });

  // ----- view of the active project

  private mergeView(patch: Partial<ProjectView>): void {
    const view = this.pushView(this.editor, { ...this.active.view, ...patch });
    this.replaceActive({ view, dirty: true });
  }

  private mergeSettings(patch: Partial<DocSettings>): void {
    const settings = { ...this.active.settings, ...patch };
    this.editor.setSettings(settings);
    this.replaceActive({ settings, dirty: true });
  }

  get unit(): Unit {
    return this.active.settings.unit;
  }

  get docPath(): string | null {
    return this.active.docPath;
  }

  get isDirty(): boolean {
    return this.active.dirty;
  }

  get showGrid(): boolean { return this.active.view.showGrid; }
  get snapToGrid(): boolean { return this.active.view.snapToGrid; }
  get snapToScaffold(): boolean { return this.active.view.snapToGuides; }
  get snapToCenters(): boolean { return this.active.view.snapToCenters; }
  get gridStyle(): GridStyle { return this.active.view.gridStyle; }
  get gridFactor(): number { return this.active.view.gridFactor; }
  get guides(): ProjectView['guides'] { return this.active.view.guides; }
  get camTilt(): number { return this.active.view.camTilt; }
  get camTurn(): number { return this.active.view.camTurn; }

  setUnit = (u: Unit): void => {
    this.prefs.write('unit', u);
    this.mergeSettings({ unit: u });
  };

  toggleUnit = (): void => this.setUnit(this.unit === 'mm' ? 'in' : 'mm');
  toggleGrid = (): void => this.mergeView({ showGrid: !this.active.view.showGrid });
  toggleSnap = (): void => this.mergeView({ snapToGrid: !this.active.view.snapToGrid });
  toggleScaffoldSnap = (): void => this.mergeView({ snapToGuides: !this.active.view.snapToGuides });
  toggleCenterSnap = (): void => this.mergeView({ snapToCenters: !this.active.view.snapToCenters });

  setGridStyle = (s: GridStyle): void => {
    this.prefs.write('gridStyle', s);
    this.mergeView({ gridStyle: s });
  };

  setGridFactor = (f: number): void => {
    const factor = clampGridFactor(f);
    this.prefs.write('gridFactor', String(factor));
    this.mergeView({ gridFactor: factor });
  };

  addGuide = (kind: 'h' | 'v', pos: number): void => {
    if (!Number.isFinite(pos)) return;
    this.mergeView({ guides: [...this.active.view.guides, { id: this.nextGuideId++, kind, pos }] });
  };

  addLineGuides = (lines: readonly { a: [number, number]; b: [number, number] }[]): void => {
    const added = lines.map((l) => ({ id: this.nextGuideId++, kind: 'line' as const, a: l.a, b: l.b }));
    this.mergeView({ guides: [...this.active.view.guides, ...added] });
  };

  removeGuide = (id: number): void =>
    this.mergeView({ guides: this.active.view.guides.filter((g) => g.id !== id) });

  clearGuides = (): void => this.mergeView({ guides: [] });

  get show3d(): boolean {
    return this.state.enable3d && this.active.view.show3d;
  }

  toggle3d = (): void => this.mergeView({ show3d: !this.show3d });

  setCamera = (tilt: number, turn: number): void => {
    if (!Number.isFinite(tilt) || !Number.isFinite(turn)) return;
    this.mergeView({ camTilt: tilt, camTurn: turn, show3d: true });
  };

  get hasPinnedPivot(): boolean {
    return this.active.view.camPivot !== null;
  }

  pivotOnSelection = (): void => {
    if (this.state.selectedIds.length === 0) return;
    const b = this.editor.selectionBounds(this.state.selectedIds);
    if (!b || b.length !== 4) return;
    this.mergeView({ camPivot: [(b[0] + b[2]) / 2, (b[1] + b[3]) / 2] });
  };

  clearPivot = (): void => this.mergeView({ camPivot: null });

  toggleFill = (): void => this.setPrefFlag('showFill', !this.state.showFill);
  toggleOpenEnds = (): void => this.setPrefFlag('showOpenEnds', !this.state.showOpenEnds);

  registerViewControls = (controls: ViewControls | null): void => {
    this.viewControls = controls;
  };

  zoomIn = (): void => this.viewControls?.zoomIn();
  zoomOut = (): void => this.viewControls?.zoomOut();
  zoomToFit = (): void => this.viewControls?.zoomToFit();
  zoomToSelection = (): void => this.viewControls?.zoomToSelection();
  zoomToObjects = (ids: number[]): void => this.viewControls?.zoomToObjects(ids);

  fitArtboardToArtwork = (): boolean => {
    const editor = this.editor;
    const b = editor.selectionBounds([]);
    if (!b || b.length !== 4) return false;
    const [x0, y0, x1, y1] = b;
    if (!(x1 - x0 > 0) || !(y1 - y0 > 0)) return false;
    if (x0 !== 0 || y0 !== 0) {
      const centers = editor.objectCenters();
      for (let k = 0; k + 4 < centers.length; k += 5) editor.translateObject(centers[k], -x0, -y0);
    }
    editor.setSize(x1 - x0, y1 - y0);
    this.bump();
    return true;
  };

  // ----- paint

  private targets(): number[] {
    const { selectedIds, selectedId } = this.state;
    if (selectedIds.length) return selectedIds;
    return selectedId !== null ? [selectedId] : [];
  }

  setActivePaint = (p: Paint): void => this.update({ activePaint: p });

  openColorChooser = (target: string): void =>
    this.update({ colorChooserTarget: target, colorChooserOpen: true });

  setPaint = (kind: Paint, color: string | null, commit: boolean): void => {
    const key = kind === 'fill' ? 'fillColor' : 'strokeColor';
    this.prefs.write(key, color ?? 'none');
    const targets = this.targets();
    const editor = this.editor;
    for (const id of targets) {
      if (kind === 'fill') {
        if (color === null) editor.clearFill(id);
        else editor.setFill(id, color);
      } else if (color === null) {
        editor.clearStroke(id);
      } else {
        editor.setStrokeColor(id, color);
      }
    }
    if (commit && targets.length) editor.commit();
    if (targets.length) this.replaceActive({ dirty: true }, { [key]: color });
    else this.update({ [key]: color });
  };

  setEffectColor = (kind: 'hatch' | 'shadow', color: string, commit: boolean): void => {
    const editor = this.editor;
    let changed = false;
    for (const id of this.targets()) {
      if (kind === 'hatch') {
        const hatch = editor.objectHatch(id);
        if (hatch) changed = editor.setObjectHatch(id, { ...hatch, color }) || changed;
      } else {
        const shadow = editor.objectShadow(id);
        if (shadow) {
          const alpha = String(shadow.color ?? '').slice(7);
          changed = editor.setObjectShadow(id, { ...shadow, color: color + alpha }) || changed;
        }
      }
    }
    if (!changed) return;
    if (commit) editor.commit();
    this.replaceActive({ dirty: true });
  };

  swapPaint = (): void => {
    const targets = this.targets();
    if (targets.length === 0) {
      const { fillColor, strokeColor } = this.state;
      this.prefs.write('fillColor', strokeColor ?? 'none');
      this.prefs.write('strokeColor', fillColor ?? 'none');
      this.update({ fillColor: strokeColor, strokeColor: fillColor });
      return;
    }
    const editor = this.editor;
    const changed = editor.swapPaint(targets) > 0;
    if (changed) editor.commit();
    const primary = this.state.selectedId ?? targets[targets.length - 1];
    const item = editor.objectRenderItem(primary);
    const fill = typeof item?.fill === 'string' ? cssToHex(item.fill).slice(0, 7) : null;
    const strokeRecord = item?.stroke as { color?: unknown } | undefined;
    const stroke = typeof strokeRecord?.color === 'string' ? cssToHex(strokeRecord.color).slice(0, 7) : null;
    this.prefs.write('fillColor', fill ?? 'none');
    this.prefs.write('strokeColor', stroke ?? 'none');
    const paint = { fillColor: fill, strokeColor: stroke };
    if (changed) this.replaceActive({ dirty: true }, paint);
    else this.update(paint);
  };

  applyDefaultPaint = (id: number): void => {
    const editor = this.editor;
    const { fillColor, strokeColor } = this.state;
    if (fillColor) editor.setFill(id, fillColor);
    else editor.clearFill(id);
    if (strokeColor) editor.setStroke(id, strokeColor, 0.25);
    else editor.clearStroke(id);
  };

  // ----- shared print and plot values

  setMachines = (m: MachinesState): void => this.update({ machines: m });
  setPreviewToolpath = (v: unknown): void => this.update({ previewToolpath: v });
  setRegMarkOverlay = (v: unknown): void => this.update({ regMarkOverlay: v });
  setPrinterMargins = (v: unknown): void => this.update({ printerMargins: v });
  setCutHeat = (v: unknown): void => this.update({ cutHeat: v });

  get regMarks(): RegMarkSettings {
    return this.active.settings.regMarks;
  }

  setRegMarks = (r: RegMarkSettings): void => {
    const marks = withRegMarkDefaults(r);
    this.prefs.write('regMarks', JSON.stringify(marks));
    this.mergeSettings({ regMarks: marks });
  };

  get showMargins(): boolean {
    return this.active.settings.showMargins;
  }

  setShowMargins = (b: boolean): void => {
    this.prefs.write('showMargins', String(b));
    this.mergeSettings({ showMargins: b });
  };

  setPncPrinter = (v: string): void => this.setPrefText('pncPrinter', v);
  setPncPaper = (v: string): void => this.setPrefText('pncPaper', v);
  setPrintOrientation = (v: 'portrait' | 'landscape'): void => this.setPrefText('printOrientation', v);

  // ----- preference setters

  private setPrefText<K extends 'pncPrinter' | 'pncPaper' | 'printOrientation' | 'iconSize'>(
    key: K, value: PrefValues[K]): void {
    this.prefs.write(key, value);
    this.update({ [key]: value } as Partial<StoreState>);
  }

  private setPrefFlag(key: 'showFill' | 'showOpenEnds' | 'autosaveEnabled' | 'autoTraceCutouts'
    | 'autoUpdateCheck' | 'fitArtboardToSvg', value: boolean): void {
    this.prefs.write(key, String(value));
    this.update({ [key]: value });
  }

  private setPrefNumber(key: 'markerDiameter' | 'markerSmoothing' | 'autosaveInterval' | 'svgImportDpi'
    | 'polygonSides' | 'starPoints' | 'starInnerRatio', value: number): void {
    this.prefs.write(key, String(value));
    this.update({ [key]: value });
  }

  setMarkerDiameter = (d: number): void =>
    this.setPrefNumber('markerDiameter', positiveOr(d, this.state.markerDiameter));
  setMarkerSmoothing = (s: number): void => {
    if (Number.isFinite(s)) this.setPrefNumber('markerSmoothing', clamp(s, 0, 100));
  };
  setAutosaveEnabled = (b: boolean): void => this.setPrefFlag('autosaveEnabled', b);
  setAutosaveInterval = (m: number): void => {
    if (Number.isFinite(m)) this.setPrefNumber('autosaveInterval', clamp(m, 1, 60));
  };
  setLastAutosaveAt = (ms: number | null): void => this.update({ lastAutosaveAt: ms });
  setAutoTraceCutouts = (b: boolean): void => this.setPrefFlag('autoTraceCutouts', b);
  setAutoUpdateCheck = (b: boolean): void => this.setPrefFlag('autoUpdateCheck', b);

  setEnable3d = (on: boolean): void => {
    this.prefs.write('enable3d', String(on));
    if (on) {
      this.update({ enable3d: true });
      return;
    }
    // Flattening the views is not an edit: no project becomes dirty.
    this.state = { ...this.state, enable3d: false };
    const projects = this.state.projects.map((p) => {
      if (!p.view.show3d) return p;
      const view = { ...p.view, show3d: false };
      p.editor.setView(this.engineView(view));
      return { ...p, view };
    });
    this.update({ enable3d: false, projects, ...(this.state.tool === 'orbit' ? { tool: 'select',
      previousTool: 'orbit' } : {}) });
  };

  setIconSize = (s: 'small' | 'medium' | 'large'): void => this.setPrefText('iconSize', s);

  setTheme = (t: 'dark' | 'light'): void => {
    this.prefs.write('theme', t);
    this.options.applyTheme?.(t);
    this.update({ theme: t });
  };

  setSvgImportDpi = (dpi: number): void => this.setPrefNumber('svgImportDpi', positiveOr(dpi, 96));
  setFitArtboardToSvg = (b: boolean): void => this.setPrefFlag('fitArtboardToSvg', b);
  setPolygonSides = (n: number): void => {
    if (Number.isFinite(n)) this.setPrefNumber('polygonSides', Math.round(clamp(n, 3, 64)));
  };
  setStarPoints = (n: number): void => {
    if (Number.isFinite(n)) this.setPrefNumber('starPoints', Math.round(clamp(n, 2, 64)));
  };
  setStarInnerRatio = (r: number): void => {
    if (Number.isFinite(r)) this.setPrefNumber('starInnerRatio', clamp(r, 0.05, 0.95));
  };
  setArrowDefaults = (partial: Partial<ArrowDefaults>): void => {
    const arrow = normalizeArrow({ ...this.state.arrowDefaults, ...partial });
    this.prefs.write('arrowDefaults', JSON.stringify(arrow));
    this.update({ arrowDefaults: arrow });
  };
}
