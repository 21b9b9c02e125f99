// The engine's `Editor` as the front end sees it: one live project per tab.
// Ids are numbers holding integers; id lists and flat lists are copied
// Float64Arrays; bytes are copied Uint8Arrays; optional results are
// `undefined`. Failing methods throw a string (the message) or, for a record
// that cannot be read, an Error carrying it.
import type {
  DocSettings,
  EngineRecord,
  ExportPreset,
  ItemsDelta,
  ObjectSummary,
  RenderItem,
  ViewSettings,
} from './records';
import type { ProjectBytes } from './projectBytes';

type Ids = Float64Array | readonly number[];
type Id = number;

/** A tab's project text as the engine last took or gave it, and the change count it was at. */
export interface KeptText {
  /** Made from the text when first asked for. */
  readonly doc: Blob;
  changes: number;
}

export interface Editor {
  free(): void;
  /**
   * The project text this editor was last given (loadJson) or gave (toJson,
   * toJsonChunks, toJsonCompact, the slices of a reading read to its end),
   * kept outside the engine: what its tab can
   * still be saved as after the engine stopped. None before any, and after `reset`.
   */
  lastText?(): KeptText | undefined;
  readonly width: number;
  readonly height: number;
  /** Advances on every call that may change the document; queries leave it. */
  readonly changeCount: number;

  // Document, artboards and settings
  reset(widthPx: number, heightPx: number): void;
  setSize(widthPx: number, heightPx: number): void;
  background(): string | undefined;
  setBackground(color?: string | null): void;
  toJson(): string;
  /**
   * The project text as UTF-8 bytes in pieces of about a megabyte: never one
   * string (a large project's text may be longer than a string can be), and
   * never whole in the engine's memory.
   */
  toJsonChunks(): Uint8Array[];
  /** The same project without indentation: what one engine hands another. */
  toJsonCompact(): Uint8Array;
  /** `toJsonCompact()` in pieces of about a megabyte, so no large text is made whole on the way. */
  toJsonCompactChunks(): Uint8Array[];
  /**
   * Begins a reading of the compact text as it stands now (later edits do
   * not reach it) and answers its number; it replaces the reading before.
   */
  openTextSlices(): number;
  /**
   * The reading's next bytes, at most `most`, empty at its end; the slices
   * joined are `toJsonCompact()` as it was when the reading began. Throws
   * for a reading that a newer one replaced.
   */
  textSlice(reading: number, most: number): Uint8Array;
  loadJson(text: string): void;
  /**
   * Reads project text given as UTF-8 bytes, as `loadJson` reads text. The
   * bytes are kept as the tab's last text (see `lastText`), so they are not
   * to be changed afterwards.
   */
  loadJsonBytes(bytes: ProjectBytes): void;
  /**
   * `loadJsonBytes` a slice at a time, so that the page answers between
   * slices: after `beginLoadBytes`, each `continueLoad` reads about `budget`
   * bytes more and answers true once the project is live; until then the
   * editor is as it was. A failure throws `loadJsonBytes`'s sentence and ends
   * the load, as `cancelLoad` does.
   */
  beginLoadBytes(bytes: ProjectBytes): void;
  continueLoad(budget: number): boolean;
  cancelLoad(): void;
  activeSheet(): number;
  sheetCount(): number;
  sheetNames(): string[];
  setActiveSheet(index: number): boolean;
  addSheet(widthPx: number, heightPx: number): number;
  duplicateSheet(index: number): number | undefined;
  removeSheet(index: number): boolean;
  renameSheet(index: number, name: string): boolean;
  moveSheet(from: number, to: number): boolean;
  view(): ViewSettings | undefined;
  setView(view: ViewSettings): void;
  settings(): DocSettings | undefined;
  setSettings(settings: DocSettings): void;
  cameraPivot(): Float64Array;
  setCameraPivot(x: number, y: number): void;
  clearCameraPivot(): void;

  // History and preview
  commit(): void;
  canUndo(): boolean;
  canRedo(): boolean;
  undo(): boolean;
  redo(): boolean;
  beginPreview(): void;
  revertPreview(): boolean;
  endPreview(keep: boolean): void;

  // Queries
  renderItems(): RenderItem[];
  /**
   * What changed in `renderItems()` since this method last answered (its
   * first answer holds every item). For one reader per document, which
   * applies each answer to the list it keeps.
   */
  renderItemsDelta(): ItemsDelta;
  /**
   * `renderItemsDelta` in parts of at most `most` objects each, for a large
   * list that one call would take too long to write: apply each part's
   * removed ids and items at once, and its order once a part says `done`.
   * A part asked after a change begins the list again; a whole answer
   * asked in between ends it.
   */
  renderItemsDeltaPart(most: number): ItemsDelta;
  objectRenderItem(id: Id): RenderItem | undefined;
  objectSummaries(): ObjectSummary[];
  /** The summaries of those of `ids` that exist, in their order. */
  objectSummariesOf(ids: Ids): ObjectSummary[];
  layerTree(): EngineRecord[];
  /** Changes whenever `layerTree()` would answer differently (names, visibility, locks, order, groups). */
  layerTreeStamp(): number;
  layerObjectIds(layerId: Id): Float64Array;
  groupLayerOf(id: Id): Id | undefined;
  objectBounds(id: Id): Float64Array | undefined;
  selectionBounds(ids: Ids): Float64Array | undefined;
  objectCenters(): Float64Array;
  /** Counts the engine's ways into its document so far; `changedSince` takes one. */
  changeStamp(): number;
  /** The ids of the objects changed since `stamp`, or undefined when that cannot be told (any change at all may have happened). */
  changedSince(stamp: number): Float64Array | undefined;
  /**
   * For each id: the id; 1 and its box's centre x, y, width and height as `objectCenters` gives them (0 for an
   * object without a box, -1 for an unknown id, each with four zeros); the count of its loose ends as
   * `openEndpoints` lists them, and their x, y.
   */
  objectFacts(ids: Ids): Float64Array;
  objectTransform(id: Id): Float64Array | undefined;
  objectOpacity(id: Id): number;
  objectOrigin(id: Id): EngineRecord | undefined;
  textMeta(id: Id): EngineRecord | undefined;
  isImage(id: Id): boolean;
  isCroppedImage(id: Id): boolean;
  isLocked(id: Id): boolean;
  /** Of these ids, in their order, those of objects that exist and are not locked (by themselves or their layer). */
  usableIds(ids: Ids): Float64Array;
  imageHref(key: string): string | undefined;
  documentColors(): EngineRecord[];
  objectsWithColor(color: string): Float64Array;
  objectsInRect(x0: number, y0: number, x1: number, y1: number, whole: boolean): Float64Array;
  hitTest(x: number, y: number, tolerance: number): Id | undefined;
  nodes(id: Id): EngineRecord[];
  /**
   * The same nodes as numbers (a path of 60,000 anchors reads in a fraction
   * of the records' time): per subpath its anchor count and closed flag (1
   * or 0), then per anchor 7 numbers: x, y, which handles it has (1 in, 2
   * out, added), the in handle's x, y and the out handle's x, y. Empty for
   * an object without nodes.
   */
  nodesPacked(id: Id): Float64Array;
  nodeCount(id: Id): number;
  objectPathDInLocalOf(id: Id, frameId: Id): string | undefined;

  // Creation
  addRect(x: number, y: number, w: number, h: number): Id;
  addRoundedRect(x: number, y: number, w: number, h: number, radius: number): Id;
  addEllipse(cx: number, cy: number, rx: number, ry: number): Id;
  addLine(x1: number, y1: number, x2: number, y2: number): Id;
  addPolygon(cx: number, cy: number, sides: number, radius: number): Id;
  addStar(cx: number, cy: number, points: number, outer: number, inner: number): Id;
  addArrow(x: number, y: number, angleRad: number, length: number, shaftWidth: number,
    headLength: number, headWidth: number, headAngleDeg: number): Id;
  addText(x: number, y: number, meta: EngineRecord, outlineD: string): Id;
  updateText(id: Id, meta: EngineRecord, outlineD: string): void;
  addImage(x: number, y: number, w: number, h: number, dataUrl: string, origin: EngineRecord): Id;
  addImageClipped(x: number, y: number, w: number, h: number, dataUrl: string, clipD: string,
    origin: EngineRecord): Id;
  createPath(): Id;
  pathStartSubpath(id: Id, x: number, y: number): number | undefined;
  pathAppendAnchor(id: Id, subpath: number, x: number, y: number): void;
  pathCloseSubpath(id: Id, subpath: number): void;
  markerStroke(pts: Ids, diameter: number, color: string, smoothing: number): Id | undefined;
  eraseStroke(pts: Ids, diameter: number, smoothing: number): boolean;
  copyObjects(ids: Ids): string;
  pasteObjects(text: string, dx: number, dy: number): Float64Array;

  // Object edits
  setObjectTransform(id: Id, a: number, b: number, c: number, d: number, e: number, f: number): void;
  translateObject(id: Id, dx: number, dy: number): void;
  removeObject(id: Id): void;
  setVisible(id: Id, visible: boolean): void;
  setObjectLocked(id: Id, locked: boolean): void;
  setObjectName(id: Id, name: string): void;
  setObjectOpacity(id: Id, opacity: number): void;
  moveObject(id: Id, layerId: Id, beforeId: Id): void;
  moveLayer(layerId: Id, beforeId: Id): void;
  extractToTopLevel(id: Id, beforeId: Id): void;
  groupObjects(ids: Ids): Id | undefined;
  ungroupLayer(layerId: Id): void;
  setLayerVisible(layerId: Id, visible: boolean): void;
  setLayerLocked(layerId: Id, locked: boolean): void;
  setLayerName(layerId: Id, name: string): void;
  convertTextToPaths(id: Id): void;
  convertToPath(id: Id): void;
  breakApart(id: Id): Float64Array;
  expandStroke(id: Id): boolean;
  setPathD(id: Id, d: string): void;
  swapPaint(ids: Ids): number;
  arrayGrid(ids: Ids, rows: number, columns: number, gapX: number, gapY: number): Float64Array;
  arrayCircle(ids: Ids, count: number, diameter: number): Float64Array;
  arrayPath(ids: Ids, pathId: Id, count: number, gap: number, rotate: boolean): Float64Array;

  // Node editing
  moveAnchor(id: Id, subpath: number, anchor: number, x: number, y: number): void;
  moveHandle(id: Id, subpath: number, anchor: number, side: 'in' | 'out', x: number, y: number,
    mirror: boolean): void;
  setAnchorSmooth(id: Id, subpath: number, anchor: number, smooth: boolean): void;
  insertAnchor(id: Id, subpath: number, segment: number): number | undefined;
  deleteAnchor(id: Id, subpath: number, anchor: number): void;
  breakAt(id: Id, subpath: number, anchor: number): void;
  joinEndpoints(id: Id, subpathA: number, endA: 'first' | 'last', subpathB: number,
    endB: 'first' | 'last'): void;
  reversePath(id: Id): void;
  reverseSubpath(id: Id, subpath: number): void;
  toggleClosed(id: Id, subpath: number): void;
  alignHandles(id: Id, subpath: number, anchor: number): void;
  equalizeHandles(id: Id, subpath: number, anchor: number): void;

  // Corners, booleans and shape operations
  objectCorners(id: Id): EngineRecord | undefined;
  setObjectCorners(id: Id, corners: number, innerRatio: number): boolean;
  cornerList(id: Id): Float64Array;
  cornerCount(id: Id): number;
  filletCorner(id: Id, subpath: number, anchor: number, size: number): boolean;
  chamferCorner(id: Id, subpath: number, anchor: number, size: number): boolean;
  filletCorners(id: Id, pairs: Ids, size: number): number;
  chamferCorners(id: Id, pairs: Ids, size: number): number;
  roundCorners(id: Id, size: number): boolean;
  offsetPath(id: Id, distance: number, join: string, blackout: boolean): Id | undefined;
  simplifyPath(id: Id, tolerance: number, smooth: boolean): boolean;
  warpToPath(id: Id, pathId: Id, amount: number, fit: boolean, position: string, reverse: boolean,
    flip: boolean): boolean;
  booleanOp(a: Id, b: Id, operation: string): Id | undefined;
  unionAll(ids: Ids): Id | undefined;
  weldSelf(id: Id): boolean;
  knockout(ids: Ids, gap: number): Float64Array;
  knifeCut(x0: number, y0: number, x1: number, y1: number, ids: Ids): Float64Array;
  joinPaths(ids: Ids, tolerance: number): EngineRecord | undefined;
  openEndpoints(limit: number): Float64Array;
  cropTo(x0: number, y0: number, x1: number, y1: number, ids: Ids): Float64Array;
  cropImageToShape(imageId: Id, shapeId: Id): boolean;
  releaseImageCrop(imageId: Id): Id | undefined;
  silhouetteSelection(ids: Ids, keepOriginals: boolean, blackout: boolean, gap: number,
    cutLine: boolean): Id | undefined;
  invertSelection(ids: Ids, keepOriginals: boolean, mode: string, gapOrBorder: number,
    whiteAsPaper: boolean): Id;

  // Styles and effects
  setFill(id: Id, color: string): void;
  clearFill(id: Id): void;
  setStroke(id: Id, color: string, width: number): void;
  setStrokeColor(id: Id, color: string): void;
  setStrokeWidth(id: Id, width: number): void;
  setStrokeAlign(id: Id, align: 'center' | 'inside' | 'outside'): void;
  setStrokeDash(id: Id, lengths: Ids): void;
  strokeDash(id: Id): Float64Array;
  clearStroke(id: Id): void;
  strokeProfile(id: Id): EngineRecord | undefined;
  clearStrokeProfile(id: Id): void;
  setStrokeProfileStop(id: Id, subpath: number, t: number, width: number): void;
  removeStrokeProfileStop(id: Id, stop: number): void;
  strokeProfileNearest(id: Id, x: number, y: number): EngineRecord | undefined;
  strokeProfilePoint(id: Id, subpath: number, t: number): Float64Array | undefined;
  objectArrow(id: Id): EngineRecord | undefined;
  setObjectArrow(id: Id, length: number, shaftWidth: number, headLength: number, headWidth: number,
    headAngle: number): boolean;
  objectShadow(id: Id): EngineRecord | undefined;
  setObjectShadow(id: Id, shadow: EngineRecord): boolean;
  clearObjectShadow(id: Id): void;
  setShadowKind(id: Id, kind: 'drop' | 'block' | 'cast'): boolean;
  shadowHandle(id: Id): Float64Array;
  setShadowFromHandle(id: Id, x: number, y: number): boolean;
  bakeShadow(id: Id): Id | undefined;
  objectHatch(id: Id): EngineRecord | undefined;
  setObjectHatch(id: Id, hatch: EngineRecord): boolean;
  clearObjectHatch(id: Id): void;
  hatchLineCount(id: Id): number;
  bakeHatch(id: Id): Id | undefined;
  objectExtrude(id: Id): EngineRecord | undefined;
  setObjectExtrude(id: Id, extrude: EngineRecord): boolean;
  clearObjectExtrude(id: Id): void;
  bakeExtrude(id: Id): Float64Array;
  objectPlot(id: Id): EngineRecord | undefined;
  setObjectPlot(id: Id, role: string, force?: number, speed?: number, passes?: number,
    head?: number): void;
  clearObjectPlot(id: Id): void;

  // Cutting preparation
  nestObjects(ids: Ids, gap: number, allowRotation: boolean, keepClear: boolean): EngineRecord;
  packagingPreview(params: EngineRecord): EngineRecord;
  addPackaging(params: EngineRecord, x: number, y: number): EngineRecord[];
  layerByColor(ids: Ids, options: EngineRecord): EngineRecord;
  autoBridge(ids: Ids, width: number, side: string): EngineRecord;
  addWeedBox(ids: Ids, offset: number, radius: number, separate: boolean): Float64Array;
  beginWeedLines(ids: Ids, boxId: Id, gap: number): Float64Array | undefined;
  weedLineSegments(horizontal: boolean, position: number): Float64Array;
  addWeedLines(pairs: Ids, boxId: Id): Float64Array;
  endWeedLines(): void;
  cutCheck(ids: Ids, material: string, minWidth: number): EngineRecord;
  cutFix(ids: Ids, material: string, minWidth: number, kinds: EngineRecord): EngineRecord;

  // Import and export
  loadSvg(text: string, dpi: number, fitArtboard: boolean, fileName?: string | null): void;
  importSvgFragment(text: string, origin: EngineRecord): void;
  loadDxf(text: string, fileName?: string | null): void;
  loadPdf(bytes: Uint8Array, fileName?: string | null): void;
  loadEps(bytes: Uint8Array, fileName?: string | null): void;
  loadAi(bytes: Uint8Array, fileName?: string | null): void;
  /** The sentence the last import left beside its success (the file was read only in part), if any. */
  importNote(): string | undefined;
  /**
   * From now on the editor keeps no undo steps (an import worker's, which
   * only hands its project text on): commits write nothing.
   */
  keepNoHistory(): void;
  toSvg(ids: Ids): string;
  toSvgRegion(ids: Ids, x: number, y: number, size: number): string;
  toPdf(ids: Ids): Uint8Array;
  toEps(ids: Ids): string;
  toDxf(ids: Ids): string;
  toStl(ids: Ids, depth: number): Uint8Array;
  toPreset(ids: Ids, presetId: string): string;

  // Process record
  journalEnabled(): boolean;
  setJournalEnabled(on: boolean): void;
  clearJournal(): void;
  journalSummary(): EngineRecord;
  journalFrameDue(): number | undefined;
  addJournalFrame(entry: number, jpegDataUrl: string): boolean;
  processReport(title: string, appVersion: string, timeMs: number, cover?: string | null): string;

  // 3-D models
  loadModel(bytes: Uint8Array, format: 'stl' | 'obj' | 'ply'): EngineRecord;
  clearModel(): void;
  placeModelDrawing(params: EngineRecord, x: number, y: number, origin: EngineRecord): Float64Array;
  /** Contours and silhouette as the slicer draws them: lists of subpaths. */
  placeModelPaths(contours: readonly unknown[], silhouette: readonly unknown[], x: number, y: number,
    origin: EngineRecord): Float64Array;
}

/** A 3-D mesh turned into line drawings; the model worker holds one. */
export interface ModelSlicer {
  free(): void;
  load(bytes: Uint8Array, format: 'stl' | 'obj' | 'ply'): EngineRecord;
  render(params: EngineRecord): EngineRecord;
  clear(): void;
}

/** What the loaded module offers besides `Editor` instances. */
export interface Engine {
  createEditor(widthPx: number, heightPx: number): Editor;
  createModelSlicer(): ModelSlicer;
  coreVersion(): string;
  exportPresets(): ExportPreset[];
  hatchPreview(hatch: EngineRecord, width: number, height: number): string;
  /** True for the stand-in engine used until the WebAssembly one is built. */
  readonly standIn: boolean;
  /** The sentence the engine stopped with (it aborted), or none while it answers. */
  stopped?(): string | undefined;
  /** Calls `listener` once, when the engine stops; answers the unsubscribe. */
  onStop?(listener: (sentence: string) => void): () => void;
}
