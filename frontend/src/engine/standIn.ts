// A small engine written in TypeScript behind the same `Editor` type, used
// while the page runs without the WebAssembly module (and by the store's
// tests). It keeps artboards, rectangles and ellipses with their boxes, the
// per-artboard history and the view and settings records; every other method
// answers the empty value of its result kind.
import type { Editor, Engine, ModelSlicer } from './editor';
import { joinedBytes as joined, type ProjectBytes } from './projectBytes';
import { EDITOR_METHODS, type EditorMethod, methodKinds, QUERY_METHODS } from './methods';
import type { DocSettings, ItemsDelta, RenderItem, ViewSettings } from './records';

/** What a method the stand-in does not model answers: the empty value of its result kind. */
function emptyResult(kind: string): unknown {
  switch (kind) {
    case 'n': return 0;
    case 'b': return false;
    case 's': return '';
    case 'f': return new Float64Array(0);
    case 'u': return new Uint8Array(0);
    case 'c': return [];
    case 'a': return [];
    case 'j': return {};
    default: return undefined;
  }
}

interface StandInObject {
  id: number;
  kind: string;
  name: string;
  box: [number, number, number, number];
  fill: string | null;
  stroke: string | null;
  locked: boolean;
  visible: boolean;
}

interface StandInDoc {
  width: number;
  height: number;
  background: string | null;
  objects: StandInObject[];
  next_id: number;
}

interface Sheet {
  name: string;
  doc: string;
  history: string[];
  position: number;
}

const HISTORY_LIMIT = 200;

function emptyDoc(width: number, height: number): StandInDoc {
  return { width, height, background: '#ffffff', objects: [], next_id: 1 };
}

function defaultView(): ViewSettings {
  return {
    showGrid: false, snapToGrid: false, snapToGuides: false, snapToCenters: true, show3d: false,
    camTilt: 0, camTurn: 0, camPivot: null, gridStyle: 'lines', gridFactor: 1, guides: [],
  };
}

function defaultSettings(): DocSettings {
  return {
    unit: 'in',
    regMarks: {
      enabled: false, shape: 'l20', offset: 10, thickness: 1, origin: 'bottom_right',
      placement: 'objects', swap_dims: false, fsize_source: 'mark_rect', marker_orient: 'f180',
    },
    showMargins: true,
  };
}

function readDoc(text: string): StandInDoc | null {
  try {
    const doc = JSON.parse(text) as StandInDoc & { layers?: { objects?: StandInObject[] }[] };
    if (typeof doc.width !== 'number' || typeof doc.height !== 'number') return null;
    const fromLayers = (doc.layers ?? []).flatMap((l) => l.objects ?? []);
    const objects = (doc.objects ?? fromLayers).filter((o) => Array.isArray(o?.box));
    return { width: doc.width, height: doc.height, background: doc.background ?? null, objects,
      next_id: doc.next_id ?? 1 };
  } catch {
    return null;
  }
}

/** The project file's shape of a document: each object on a layer of its own. */
function fileDoc(doc: StandInDoc): unknown {
  return { width: doc.width, height: doc.height, background: doc.background,
    layers: doc.objects.map((o) => ({ id: o.id + 1, objects: [o] })), next_id: doc.next_id };
}

function checkFlag(record: Record<string, unknown>, field: string): void {
  if (field in record && typeof record[field] !== 'boolean') {
    throw new Error(`${field}: expected a boolean`);
  }
}

function nextSheetName(sheets: Sheet[]): string {
  const used = new Set(sheets.map((s) => s.name));
  for (let n = sheets.length + 1; ; n++) if (!used.has(`Artboard ${n}`)) return `Artboard ${n}`;
}

class StandInEditor {
  private doc: StandInDoc;
  private sheets: Sheet[];
  private active = 0;
  private history: string[] = [];
  private position = 0;
  private viewRecord: ViewSettings = defaultView();
  private settingsRecord: DocSettings = defaultSettings();
  private previewCopy: string | null = null;
  private released = false;

  constructor(width: number, height: number) {
    this.doc = emptyDoc(width, height);
    this.sheets = [{ name: 'Artboard 1', doc: '', history: [], position: 0 }];
    this.history = [this.snapshot()];
  }

  guard(): void {
    if (this.released) throw new Error('This engine instance has been released.');
  }

  free(): void { this.released = true; }
  get width(): number { this.guard(); return this.doc.width; }
  get height(): number { this.guard(); return this.doc.height; }

  private snapshot(): string { return JSON.stringify(this.doc); }

  private find(id: number): StandInObject | undefined {
    return this.doc.objects.find((o) => o.id === id);
  }

  reset(w: number, h: number): void {
    this.doc = emptyDoc(w, h);
    this.sheets = [{ name: 'Artboard 1', doc: '', history: [], position: 0 }];
    this.active = 0;
    this.history = [this.snapshot()];
    this.position = 0;
    this.viewRecord = defaultView();
  }
  setSize(w: number, h: number): void {
    if (Number.isFinite(w) && Number.isFinite(h)) Object.assign(this.doc, { width: w, height: h });
  }
  background(): string | undefined { return this.doc.background ?? undefined; }
  setBackground(color?: string | null): void { this.doc.background = color ?? null; }

  toJson(): string {
    this.stash();
    const project = {
      korvantile: 1, active: this.active, view: this.viewRecord, settings: this.settingsRecord,
      sheets: this.sheets.map((s) => ({ name: s.name, doc: fileDoc(readDoc(s.doc) ?? emptyDoc(1000, 800)) })),
    };
    this.activate(this.active);
    return JSON.stringify(project, null, 2);
  }

  toJsonChunks(): Uint8Array[] { return [new TextEncoder().encode(this.toJson())]; }
  toJsonCompact(): Uint8Array { return new TextEncoder().encode(JSON.stringify(JSON.parse(this.toJson()))); }
  toJsonCompactChunks(): Uint8Array[] { return [this.toJsonCompact()]; }
  private reading: { number: number; bytes: Uint8Array; at: number } | null = null;
  private readings = 0;
  openTextSlices(): number {
    this.reading = { number: ++this.readings, bytes: this.toJsonCompact(), at: 0 };
    return this.readings;
  }
  textSlice(reading: number, most: number): Uint8Array {
    if (reading !== this.readings) throw 'That reading of the project text was replaced by a newer one.';
    const r = this.reading;
    if (!r) return new Uint8Array(0);
    const slice = r.bytes.slice(r.at, r.at + Math.max(1, Math.floor(most) || 1));
    r.at += slice.length;
    if (r.at >= r.bytes.length) this.reading = null;
    return slice;
  }
  loadJsonBytes(bytes: ProjectBytes): void { this.loadJson(new TextDecoder().decode(joined(bytes))); }
  // The stand-in reads the whole text at the first slice.
  private pending: ProjectBytes | null = null;
  beginLoadBytes(bytes: ProjectBytes): void { this.pending = bytes; }
  continueLoad(): boolean {
    const bytes = this.pending;
    if (!bytes) throw 'No project is being opened.';
    this.pending = null;
    this.loadJsonBytes(bytes);
    return true;
  }
  cancelLoad(): void { this.pending = null; }

  loadJson(text: string): void {
    let project: { active?: number; view?: ViewSettings; settings?: DocSettings;
      sheets?: { name?: string; doc: unknown }[]; width?: number };
    try {
      project = JSON.parse(text);
    } catch (e) {
      throw `not a project file: ${(e as Error).message}`;
    }
    if (typeof project !== 'object' || project === null) throw 'not a project file';
    const sheetList = Array.isArray(project.sheets)
      ? project.sheets
      : typeof project.width === 'number' ? [{ name: 'Artboard 1', doc: project }] : null;
    if (!sheetList || sheetList.length === 0) throw 'not a project file: no artboards';
    const docs = sheetList.map((s) => readDoc(JSON.stringify(s.doc)));
    if (docs.some((d) => d === null)) throw 'not a project file: unreadable artboard';
    this.sheets = sheetList.map((s, i) => ({
      name: s.name?.trim() ? s.name : `Artboard ${i + 1}`,
      doc: JSON.stringify(docs[i]), history: [], position: 0,
    }));
    this.viewRecord = { ...defaultView(), ...(project.view ?? {}) };
    this.settingsRecord = { ...defaultSettings(), ...(project.settings ?? {}) };
    this.activate(Math.min(Math.max(0, project.active ?? 0), this.sheets.length - 1));
  }

  private stash(): void {
    const sheet = this.sheets[this.active];
    sheet.doc = this.snapshot();
    sheet.history = this.history;
    sheet.position = this.position;
  }

  private activate(index: number): void {
    const sheet = this.sheets[index];
    this.doc = readDoc(sheet.doc) ?? emptyDoc(1000, 800);
    this.history = sheet.history.length ? sheet.history : [this.snapshot()];
    this.position = sheet.history.length ? sheet.position : 0;
    this.active = index;
  }

  activeSheet(): number { return this.active; }
  sheetCount(): number { return this.sheets.length; }
  sheetNames(): string[] { return this.sheets.map((s) => s.name); }
  setActiveSheet(i: number): boolean {
    if (i === this.active || !(i >= 0 && i < this.sheets.length)) return false;
    this.stash();
    this.activate(i);
    return true;
  }
  addSheet(w: number, h: number): number {
    this.stash();
    const name = nextSheetName(this.sheets);
    this.sheets.splice(this.active + 1, 0,
      { name, doc: JSON.stringify(emptyDoc(w, h)), history: [], position: 0 });
    this.activate(this.active + 1);
    return this.active;
  }
  duplicateSheet(i: number): number | undefined {
    if (!(i >= 0 && i < this.sheets.length)) return undefined;
    this.stash();
    const name = nextSheetName(this.sheets);
    this.sheets.splice(i + 1, 0, { name, doc: this.sheets[i].doc, history: [], position: 0 });
    this.activate(i + 1);
    return i + 1;
  }
  removeSheet(i: number): boolean {
    if (this.sheets.length < 2 || !(i >= 0 && i < this.sheets.length)) return false;
    this.stash();
    this.sheets.splice(i, 1);
    const next = i < this.active ? this.active - 1 : Math.min(this.active, this.sheets.length - 1);
    this.activate(next);
    return true;
  }
  renameSheet(i: number, name: string): boolean {
    const trimmed = name.trim();
    if (!trimmed || !(i >= 0 && i < this.sheets.length)) return false;
    this.sheets[i].name = trimmed;
    return true;
  }
  moveSheet(from: number, to: number): boolean {
    const n = this.sheets.length;
    if (from === to || !(from >= 0 && from < n) || !(to >= 0 && to < n)) return false;
    this.stash();
    const activeSheet = this.sheets[this.active];
    const [moved] = this.sheets.splice(from, 1);
    this.sheets.splice(to, 0, moved);
    this.active = this.sheets.indexOf(activeSheet);
    return true;
  }
  view(): ViewSettings { return structuredClone(this.viewRecord); }
  setView(view: ViewSettings): void {
    const record = view as unknown as Record<string, unknown>;
    for (const f of ['showGrid', 'snapToGrid', 'snapToGuides', 'snapToCenters', 'show3d']) {
      checkFlag(record, f);
    }
    this.viewRecord = { ...defaultView(), ...structuredClone(view) };
  }
  settings(): DocSettings { return structuredClone(this.settingsRecord); }
  setSettings(settings: DocSettings): void {
    if (settings.unit !== 'in' && settings.unit !== 'mm') throw new Error('unit: expected "in" or "mm"');
    this.settingsRecord = structuredClone(settings);
  }
  cameraPivot(): Float64Array {
    return Float64Array.of(this.doc.width / 2, this.doc.height / 2);
  }

  commit(): void {
    const snap = this.snapshot();
    if (this.history[this.position] === snap) return;
    this.history = this.history.slice(0, this.position + 1);
    this.history.push(snap);
    this.position = this.history.length - 1;
    while (this.history.length > HISTORY_LIMIT) {
      this.history.shift();
      this.position = Math.max(0, this.position - 1);
    }
  }
  canUndo(): boolean { return this.position > 0; }
  canRedo(): boolean { return this.position + 1 < this.history.length; }
  undo(): boolean {
    if (this.position === 0) return false;
    this.position -= 1;
    this.doc = readDoc(this.history[this.position]) ?? this.doc;
    return true;
  }
  redo(): boolean {
    if (this.position + 1 >= this.history.length) return false;
    this.position += 1;
    this.doc = readDoc(this.history[this.position]) ?? this.doc;
    return true;
  }
  beginPreview(): void { this.previewCopy ??= this.snapshot(); }
  revertPreview(): boolean {
    if (this.previewCopy === null) return false;
    this.doc = readDoc(this.previewCopy) ?? this.doc;
    return true;
  }
  endPreview(keep: boolean): void {
    if (this.previewCopy === null) return;
    if (!keep) this.doc = readDoc(this.previewCopy) ?? this.doc;
    this.previewCopy = null;
  }

  private add(kind: string, box: [number, number, number, number]): number {
    const id = this.doc.next_id;
    this.doc.next_id += 2; // the object's own layer takes the next number
    const clean = box.map((v) => (Number.isFinite(v) ? v : 0)) as StandInObject['box'];
    this.doc.objects.push({
      id, kind, name: kind[0].toUpperCase() + kind.slice(1), box: clean,
      fill: '#cccccc', stroke: '#000000', locked: false, visible: true,
    });
    return id;
  }
  addRect(x: number, y: number, w: number, h: number): number { return this.add('rect', [x, y, x + w, y + h]); }
  addEllipse(cx: number, cy: number, rx: number, ry: number): number {
    return this.add('ellipse', [cx - rx, cy - ry, cx + rx, cy + ry]);
  }

  renderItems(): RenderItem[] {
    return this.doc.objects.filter((o) => o.visible).map((o) => {
      const [x0, y0, x1, y1] = o.box;
      const rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
      const d = o.kind === 'ellipse'
        ? `M${x0} ${y0 + ry}A${rx} ${ry} 0 1 0 ${x1} ${y0 + ry}A${rx} ${ry} 0 1 0 ${x0} ${y0 + ry}Z`
        : `M${x0} ${y0}H${x1}V${y1}H${x0}Z`;
      return {
        id: o.id, name: o.name, transform: [1, 0, 0, 1, 0, 0], d, opacity: 1,
        ...(o.fill ? { fill: o.fill } : {}),
        ...(o.stroke ? { stroke: { color: o.stroke, width: 1, cap: 'butt', join: 'miter', align: 'center' } } : {}),
      } satisfies RenderItem;
    });
  }
  private handed = new Map<number, string>();
  private handedOrder: number[] = [];
  renderItemsDelta(): ItemsDelta {
    const items = this.renderItems();
    const order = items.map((i) => i.id);
    const texts = new Map(items.map((i) => [i.id, JSON.stringify(i)]));
    const changed = items.filter((i) => this.handed.get(i.id) !== texts.get(i.id));
    const removed = [...this.handed.keys()].filter((id) => !texts.has(id)).sort((a, b) => a - b);
    const sameOrder = order.length === this.handedOrder.length && order.every((id, k) => id === this.handedOrder[k]);
    this.handed = texts;
    this.handedOrder = order;
    return [{ order: sameOrder ? null : order, removed }, ...changed];
  }
  renderItemsDeltaPart(): ItemsDelta {
    const [head, ...items] = this.renderItemsDelta();
    return [{ ...head, done: true }, ...items];
  }
  objectSummaries(): { id: number; name: string }[] {
    return this.doc.objects.map((o) => ({ id: o.id, name: o.name, locked: o.locked, visible: o.visible }));
  }
  objectBounds(id: number): Float64Array | undefined {
    const o = this.find(id);
    return o ? Float64Array.from(o.box) : undefined;
  }
  selectionBounds(ids: Float64Array | readonly number[]): Float64Array | undefined {
    const list = ids.length ? Array.from(ids, (id) => this.find(id)) : this.doc.objects;
    const boxes = list.filter((o): o is StandInObject => !!o).map((o) => o.box);
    if (!boxes.length) return undefined;
    return Float64Array.of(Math.min(...boxes.map((b) => b[0])), Math.min(...boxes.map((b) => b[1])),
      Math.max(...boxes.map((b) => b[2])), Math.max(...boxes.map((b) => b[3])));
  }
  objectCenters(): Float64Array {
    return Float64Array.from(this.doc.objects.flatMap((o) => {
      const [a, b, c, d] = o.box;
      return [o.id, (a + c) / 2, (b + d) / 2, c - a, d - b];
    }));
  }
  isLocked(id: number): boolean { return this.find(id)?.locked ?? false; }
  usableIds(ids: ArrayLike<number>): Float64Array {
    return Float64Array.from(Array.from(ids).filter((id) => this.find(id) && !this.isLocked(id)));
  }
  /** Boxes are kept in artboard coordinates, so every object's own frame is the artboard's. */
  objectTransform(id: number): Float64Array | undefined {
    return this.find(id) ? Float64Array.of(1, 0, 0, 1, 0, 0) : undefined;
  }
  setObjectLocked(id: number, locked: boolean): void {
    const o = this.find(id);
    if (o) o.locked = locked;
  }
  setVisible(id: number, visible: boolean): void {
    const o = this.find(id);
    if (o) o.visible = visible;
  }
  removeObject(id: number): void { this.doc.objects = this.doc.objects.filter((o) => o.id !== id); }
  translateObject(id: number, dx: number, dy: number): void {
    const o = this.find(id);
    if (!o || o.locked || !Number.isFinite(dx) || !Number.isFinite(dy)) return;
    o.box = [o.box[0] + dx, o.box[1] + dy, o.box[2] + dx, o.box[3] + dy];
  }
  objectsInRect(x0: number, y0: number, x1: number, y1: number, whole: boolean): Float64Array {
    const hits = this.doc.objects.filter((o) => {
      if (!o.visible || o.locked) return false;
      const [a, b, c, d] = o.box;
      return whole ? a >= x0 && b >= y0 && c <= x1 && d <= y1 : a <= x1 && c >= x0 && b <= y1 && d >= y0;
    });
    return Float64Array.from(hits, (o) => o.id);
  }
  hitTest(x: number, y: number, tolerance: number): number | undefined {
    for (let i = this.doc.objects.length - 1; i >= 0; i--) {
      const o = this.doc.objects[i];
      const [a, b, c, d] = o.box;
      if (o.visible && !o.locked && x >= a - tolerance && x <= c + tolerance &&
          y >= b - tolerance && y <= d + tolerance) return o.id;
    }
    return undefined;
  }
  setFill(id: number, color: string): void { const o = this.find(id); if (o) o.fill = color; }
  clearFill(id: number): void { const o = this.find(id); if (o) o.fill = null; }
  setStroke(id: number, color: string): void { const o = this.find(id); if (o) o.stroke = color; }
  setStrokeColor(id: number, color: string): void { this.setStroke(id, color); }
  clearStroke(id: number): void { const o = this.find(id); if (o) o.stroke = null; }
  swapPaint(ids: Float64Array | readonly number[]): number {
    let changed = 0;
    for (const id of ids) {
      const o = this.find(id);
      if (o && o.fill !== o.stroke) {
        [o.fill, o.stroke] = [o.stroke, o.fill];
        changed++;
      }
    }
    return changed;
  }

  loadSvg(text: string, _dpi: number, _fit: boolean): void {
    if (!/<svg[\s>]/.test(text)) throw 'not an SVG document';
    this.reset(this.doc.width, this.doc.height);
  }
  loadDxf(text: string): void {
    if (!text.includes('SECTION')) throw 'not a DXF file';
    this.reset(this.doc.width, this.doc.height);
  }
  private loadBytes(bytes: Uint8Array, magic: string, what: string): void {
    const head = String.fromCharCode(...bytes.subarray(0, magic.length));
    if (head !== magic) throw `not ${what}`;
    this.reset(this.doc.width, this.doc.height);
  }
  loadPdf(bytes: Uint8Array): void { this.loadBytes(bytes, '%PDF', 'a PDF file'); }
  loadEps(bytes: Uint8Array): void { this.loadBytes(bytes, '%!PS', 'an EPS file'); }
  loadAi(bytes: Uint8Array): void { this.loadBytes(bytes, '%PDF', 'an Illustrator file'); }
}

function createStandInEditor(width: number, height: number): Editor {
  const inner = new StandInEditor(width, height) as unknown as Record<string, unknown>;
  const proto = StandInEditor.prototype as unknown as Record<string, unknown>;
  let changes = 0;
  Object.defineProperty(inner, 'changeCount', { get: () => changes });
  for (const name of Object.keys(EDITOR_METHODS) as EditorMethod[]) {
    if (typeof proto[name] === 'function') {
      const own = proto[name] as (...a: unknown[]) => unknown;
      const edits = !QUERY_METHODS.has(name);
      inner[name] = (...a: unknown[]) => {
        (inner as unknown as StandInEditor).guard();
        if (edits) changes += 1;
        return own.apply(inner, a);
      };
    } else {
      const kind = methodKinds(name).result;
      inner[name] = () => {
        (inner as unknown as StandInEditor).guard();
        return emptyResult(kind);
      };
    }
  }
  return inner as unknown as Editor;
}

function createStandInSlicer(): ModelSlicer {
  let released = false;
  const guard = () => {
    if (released) throw new Error('This engine instance has been released.');
  };
  return {
    free: () => { released = true; },
    load: () => { guard(); return {}; },
    render: () => { guard(); return { contours: [], silhouette: [] }; },
    clear: guard,
  };
}

export function createStandInEngine(): Engine {
  return {
    standIn: true,
    createEditor: createStandInEditor,
    createModelSlicer: createStandInSlicer,
    coreVersion: () => '1.2.9',
    exportPresets: () => [],
    hatchPreview: () => '',
  };
}
