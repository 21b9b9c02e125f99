// One line per `Editor` method: argument kinds, then the result kind after
// ">". The binding pads and converts arguments and results by these kinds;
// the stand-in engine answers the methods it does not model with the empty
// value of their result kind.
//
// Arguments: n number, b flag, s text, o optional text, i id list or flat
// list, r record, u bytes, c bytes or a list of byte arrays (joined).
// Results: (empty) nothing, n number or count, b flag, s text, s? optional
// text, d? optional id, x? optional index or small number, f flat list,
// f? optional flat list, u bytes, c list of byte arrays, a array of records,
// j record, j? optional record.

export const EDITOR_METHODS = {
  reset: 'nn>', setSize: 'nn>', background: '>s?', setBackground: 'o>',
  toJson: '>s', toJsonChunks: '>c', toJsonCompact: '>u', toJsonCompactChunks: '>c', openTextSlices: '>n', textSlice: 'nn>u', loadJson: 's>',
  loadJsonBytes: 'c>', beginLoadBytes: 'c>', continueLoad: 'n>b', cancelLoad: '>', activeSheet: '>n', sheetCount: '>n', sheetNames: '>a',
  setActiveSheet: 'n>b', addSheet: 'nn>n', duplicateSheet: 'n>x?', removeSheet: 'n>b',
  renameSheet: 'ns>b', moveSheet: 'nn>b', view: '>j?', setView: 'r>', settings: '>j?',
  setSettings: 'r>', cameraPivot: '>f', setCameraPivot: 'nn>', clearCameraPivot: '>',

  commit: '>', canUndo: '>b', canRedo: '>b', undo: '>b', redo: '>b', beginPreview: '>',
  revertPreview: '>b', endPreview: 'b>',

  renderItems: '>a', renderItemsDelta: '>a', renderItemsDeltaPart: 'n>a', objectRenderItem: 'n>j?', objectSummaries: '>a', objectSummariesOf: 'i>a', layerTree: '>a', layerTreeStamp: '>n',
  layerObjectIds: 'n>f', groupLayerOf: 'n>d?', objectBounds: 'n>f?', selectionBounds: 'i>f?',
  objectCenters: '>f', changeStamp: '>n', changedSince: 'n>f?', objectFacts: 'i>f', objectTransform: 'n>f?', objectOpacity: 'n>n', objectOrigin: 'n>j?',
  textMeta: 'n>j?', isImage: 'n>b', isCroppedImage: 'n>b', isLocked: 'n>b', usableIds: 'i>f', imageHref: 's>s?',
  documentColors: '>a', objectsWithColor: 's>f', objectsInRect: 'nnnnb>f', hitTest: 'nnn>d?',
  nodes: 'n>a', nodesPacked: 'n>f', nodeCount: 'n>n', objectPathDInLocalOf: 'nn>s?',

  addRect: 'nnnn>n', addRoundedRect: 'nnnnn>n', addEllipse: 'nnnn>n', addLine: 'nnnn>n',
  addPolygon: 'nnnn>n', addStar: 'nnnnn>n', addArrow: 'nnnnnnnn>n', addText: 'nnrs>n',
  updateText: 'nrs>', addImage: 'nnnnsr>n', addImageClipped: 'nnnnssr>n', createPath: '>n',
  pathStartSubpath: 'nnn>x?', pathAppendAnchor: 'nnnn>', pathCloseSubpath: 'nn>',
  markerStroke: 'insn>d?', eraseStroke: 'inn>b', copyObjects: 'i>s', pasteObjects: 'snn>f',

  setObjectTransform: 'nnnnnnn>', translateObject: 'nnn>', removeObject: 'n>', setVisible: 'nb>',
  setObjectLocked: 'nb>', setObjectName: 'ns>', setObjectOpacity: 'nn>', moveObject: 'nnn>',
  moveLayer: 'nn>', extractToTopLevel: 'nn>', groupObjects: 'i>d?', ungroupLayer: 'n>',
  setLayerVisible: 'nb>', setLayerLocked: 'nb>', setLayerName: 'ns>', convertTextToPaths: 'n>',
  convertToPath: 'n>', breakApart: 'n>f', expandStroke: 'n>b', setPathD: 'ns>', swapPaint: 'i>n',
  arrayGrid: 'innnn>f', arrayCircle: 'inn>f', arrayPath: 'innnb>f',

  moveAnchor: 'nnnnn>', moveHandle: 'nnnsnnb>', setAnchorSmooth: 'nnnb>', insertAnchor: 'nnn>x?',
  deleteAnchor: 'nnn>', breakAt: 'nnn>', joinEndpoints: 'nnsns>', reversePath: 'n>',
  reverseSubpath: 'nn>', toggleClosed: 'nn>', alignHandles: 'nnn>', equalizeHandles: 'nnn>',

  objectCorners: 'n>j?', setObjectCorners: 'nnn>b', cornerList: 'n>f', cornerCount: 'n>n',
  filletCorner: 'nnnn>b', chamferCorner: 'nnnn>b', filletCorners: 'nin>n', chamferCorners: 'nin>n',
  roundCorners: 'nn>b', offsetPath: 'nnsb>d?', simplifyPath: 'nnb>b', warpToPath: 'nnnbsbb>b',
  booleanOp: 'nns>d?', unionAll: 'i>d?', weldSelf: 'n>b', knockout: 'in>f', knifeCut: 'nnnni>f',
  joinPaths: 'in>j?', openEndpoints: 'n>f', cropTo: 'nnnni>f', cropImageToShape: 'nn>b',
  releaseImageCrop: 'n>d?', silhouetteSelection: 'ibbnb>d?',
  invertSelection: 'ibsnb>n',

  setFill: 'ns>', clearFill: 'n>', setStroke: 'nsn>', setStrokeColor: 'ns>', setStrokeWidth: 'nn>',
  setStrokeAlign: 'ns>', setStrokeDash: 'ni>', strokeDash: 'n>f', clearStroke: 'n>',
  strokeProfile: 'n>j?', clearStrokeProfile: 'n>', setStrokeProfileStop: 'nnnn>',
  removeStrokeProfileStop: 'nn>', strokeProfileNearest: 'nnn>j?', strokeProfilePoint: 'nnn>f?',
  objectArrow: 'n>j?', setObjectArrow: 'nnnnnn>b', objectShadow: 'n>j?', setObjectShadow: 'nr>b',
  clearObjectShadow: 'n>', setShadowKind: 'ns>b', shadowHandle: 'n>f', setShadowFromHandle: 'nnn>b',
  bakeShadow: 'n>d?', objectHatch: 'n>j?', setObjectHatch: 'nr>b', clearObjectHatch: 'n>',
  hatchLineCount: 'n>n', bakeHatch: 'n>d?', objectExtrude: 'n>j?', setObjectExtrude: 'nr>b',
  clearObjectExtrude: 'n>', bakeExtrude: 'n>f', objectPlot: 'n>j?', setObjectPlot: 'nsnnnn>',
  clearObjectPlot: 'n>',

  nestObjects: 'inbb>j', packagingPreview: 'r>j', addPackaging: 'rnn>a', layerByColor: 'ir>j',
  autoBridge: 'ins>j', addWeedBox: 'innb>f', beginWeedLines: 'inn>f?', weedLineSegments: 'bn>f',
  addWeedLines: 'in>f', endWeedLines: '>', cutCheck: 'isn>j', cutFix: 'isnr>j',

  loadSvg: 'snbo>', importSvgFragment: 'sr>', loadDxf: 'so>', loadPdf: 'uo>', loadEps: 'uo>', importNote: '>s?', keepNoHistory: '>',
  loadAi: 'uo>', toSvg: 'i>s', toSvgRegion: 'innn>s', toPdf: 'i>u', toEps: 'i>s', toDxf: 'i>s',
  toStl: 'in>u', toPreset: 'is>s',

  journalEnabled: '>b', setJournalEnabled: 'b>', clearJournal: '>', journalSummary: '>j',
  journalFrameDue: '>d?', addJournalFrame: 'ns>b', processReport: 'ssno>s',

  loadModel: 'us>j', clearModel: '>', placeModelDrawing: 'rnnr>f', placeModelPaths: 'rrnnr>f',
} as const;

/**
 * The methods that only read the document. Every other call may change what
 * the document draws (the view's 3-D switch and the active sheet included),
 * so the facade counts it as a change; a method missing here costs a redraw,
 * never a stale one.
 */
export const QUERY_METHODS: ReadonlySet<string> = new Set([
  'background', 'toJson', 'toJsonChunks', 'toJsonCompact', 'toJsonCompactChunks', 'openTextSlices', 'textSlice', 'activeSheet', 'sheetCount', 'sheetNames', 'view', 'settings', 'cameraPivot',
  'canUndo', 'canRedo', 'renderItems', 'renderItemsDelta', 'renderItemsDeltaPart', 'objectRenderItem', 'objectSummaries', 'objectSummariesOf', 'layerTree', 'layerTreeStamp', 'layerObjectIds',
  'groupLayerOf', 'objectBounds', 'selectionBounds', 'objectCenters', 'changeStamp', 'changedSince', 'objectFacts', 'objectTransform', 'objectOpacity',
  'objectOrigin', 'textMeta', 'isImage', 'isCroppedImage', 'isLocked', 'usableIds', 'imageHref', 'documentColors',
  'objectsWithColor', 'objectsInRect', 'hitTest', 'nodes', 'nodeCount', 'objectPathDInLocalOf', 'copyObjects',
  'objectCorners', 'cornerList', 'cornerCount', 'openEndpoints', 'strokeDash', 'strokeProfile',
  'strokeProfileNearest', 'strokeProfilePoint', 'objectArrow', 'objectShadow', 'shadowHandle', 'objectHatch',
  'hatchLineCount', 'objectExtrude', 'objectPlot', 'toSvg', 'toSvgRegion', 'toPdf', 'toEps', 'toDxf', 'toStl',
  'toPreset', 'journalEnabled', 'journalSummary', 'journalFrameDue',
]);

/** The methods of a `ModelSlicer` (the model worker's instance), same notation. */
export const SLICER_METHODS = { load: 'us>j', render: 'r>j', clear: '>' } as const;

export type EditorMethod = keyof typeof EDITOR_METHODS;
export type SlicerMethod = keyof typeof SLICER_METHODS;

export function splitKinds(kinds: string): { args: string; result: string } {
  const [args, result] = kinds.split('>');
  return { args, result };
}

export function methodKinds(name: EditorMethod): { args: string; result: string } {
  return splitKinds(EDITOR_METHODS[name]);
}
