// The module's bindings: the `Editor` and `ModelSlicer` classes and the free
// functions, under the names the page calls.
#include <emscripten/bind.h>

#include <cstdio>
#include <string>

#include "raw_editor.h"
#include "zarvik-editor/edit/effect_records.h"
#include "zarvik-editor/io/presets.h"

namespace {

// The version is a literal in this function, not taken from a build setting, so a release has to
// change it here for the page to see the new number.
std::string core_version() { return "1.2.9"; }
// Passes on the JSON text built by the exports code. It needs no Editor, so the page can list
// presets before creating one.
std::string exportPresets() { return exports::export_presets_json(); }
// A record that cannot be read previews nothing.
std::string hatchPreview(const std::string& hatch, double width, double height) {
  // The outcome is kept in a local because it is used twice: first to ask whether the text was
  // readable, then to reach the record itself.
  auto read = edit::read_hatch(hatch);
  // ok() must be tested before *read, as there is no record to use after a failed read. A failure
  // gives empty text and no message: this is a free function, with no editor object whose
  // takeError could carry one.
  return read.ok() ? edit::hatch_preview(*read, width, height) : std::string();
}
// Only prints a line, which Emscripten sends to the browser console by default. It sets no state,
// so no other binding here depends on it having run.
void start() { std::puts("zarvik engine ready"); }

}  // namespace

// The block runs while the module starts up, so the names exist only once the module has finished
// loading; the page has to wait for that before its first call. The label in brackets must differ
// from that of any other bindings block linked into the module.
EMSCRIPTEN_BINDINGS(zarvik) {
  using emscripten::class_;
  using emscripten::function;
  // The quoted text is the name the page sees. Renaming the C++ function leaves callers alone, but
  // changing the string breaks them.
  function("core_version", &core_version);
  function("exportPresets", &exportPresets);
  function("hatchPreview", &hatchPreview);
  function("start", &start);

// Makes one link of the registration chain: M(undo) becomes .function("undo", &RawEditor::undo).
// The JavaScript name is therefore always the C++ name, and renaming a method renames it for the
// page too. A listed method cannot be overloaded, since its address would be ambiguous and the
// line would not compile.
#define M(name) .function(#name, &RawEditor::name)
  // The page creates an editor with exactly two numbers; embind picks constructors by argument
  // count and throws for any other. Objects made this way live in the module's memory, so the page
  // should call delete() on them when done. The whole list is one expression ending at the single
  // semicolon, so new entries go before it.
  class_<RawEditor>("Editor")
      .constructor<double, double>()
      .property("width", &RawEditor::width)
      .property("height", &RawEditor::height)
      M(takeError) M(releaseBulk)
      // Document, artboards and settings
      M(reset) M(setSize) M(background) M(setBackground) M(toJson) M(toJsonChunks) M(toJsonCompact) M(toJsonCompactChunks) M(openTextSlices) M(textSlice) M(loadJson) M(loadJsonBytes) M(beginLoadBytes) M(continueLoad) M(cancelLoad) M(activeSheet) M(sheetCount)
      M(sheetNames) M(setActiveSheet) M(addSheet) M(duplicateSheet) M(removeSheet) M(renameSheet)
      M(moveSheet) M(view) M(setView) M(settings) M(setSettings) M(cameraPivot) M(setCameraPivot)
      M(clearCameraPivot)
      // History and preview
      M(commit) M(canUndo) M(canRedo) M(undo) M(redo) M(beginPreview) M(revertPreview) M(endPreview)
      // Queries
      M(renderItems) M(renderItemsDelta) M(renderItemsDeltaPart) M(objectRenderItem) M(objectSummaries) M(objectSummariesOf) M(layerTree) M(layerTreeStamp) M(layerObjectIds) M(groupLayerOf)
      M(objectBounds) M(selectionBounds) M(objectCenters) M(changeStamp) M(changedSince) M(objectFacts) M(objectTransform) M(objectOpacity) M(objectOrigin)
      M(textMeta) M(isImage) M(isCroppedImage) M(isLocked) M(usableIds) M(imageHref) M(documentColors) M(objectsWithColor)
      M(objectsInRect) M(hitTest) M(nodes) M(nodesPacked) M(nodeCount) M(objectPathDInLocalOf)
      // Creation
      M(addRect) M(addRoundedRect) M(addEllipse) M(addLine) M(addPolygon) M(addStar) M(addArrow) M(addText)
      M(updateText) M(addImage) M(addImageClipped) M(createPath) M(pathStartSubpath) M(pathAppendAnchor)
      M(pathCloseSubpath) M(markerStroke) M(eraseStroke) M(copyObjects) M(pasteObjects)
      // Object edits
      M(setObjectTransform) M(translateObject) M(removeObject) M(setVisible) M(setObjectLocked)
      M(setObjectName) M(setObjectOpacity) M(moveObject) M(moveLayer) M(extractToTopLevel) M(groupObjects)
      M(ungroupLayer) M(setLayerVisible) M(setLayerLocked) M(setLayerName) M(convertTextToPaths)
      M(convertToPath) M(breakApart) M(expandStroke) M(setPathD) M(swapPaint) M(arrayGrid) M(arrayCircle)
      M(arrayPath)
      // Node editing
      M(moveAnchor) M(moveHandle) M(setAnchorSmooth) M(insertAnchor) M(deleteAnchor) M(breakAt)
      M(joinEndpoints) M(reversePath) M(reverseSubpath) M(toggleClosed) M(alignHandles) M(equalizeHandles)
      // Corners, booleans and shape operations
      M(objectCorners) M(setObjectCorners) M(cornerList) M(cornerCount) M(filletCorner) M(chamferCorner)
      M(filletCorners) M(chamferCorners) M(roundCorners) M(offsetPath) M(simplifyPath) M(warpToPath)
      M(booleanOp) M(unionAll) M(weldSelf) M(knockout) M(knifeCut) M(joinPaths) M(openEndpoints) M(cropTo)
      M(cropImageToShape) M(releaseImageCrop) M(silhouetteSelection) M(invertSelection)
      // Styles and effects
      M(setFill) M(clearFill) M(setStroke) M(setStrokeColor) M(setStrokeWidth) M(setStrokeAlign)
      M(setStrokeDash) M(strokeDash) M(clearStroke) M(strokeProfile) M(clearStrokeProfile)
      M(setStrokeProfileStop) M(removeStrokeProfileStop) M(strokeProfileNearest) M(strokeProfilePoint)
      M(objectArrow) M(setObjectArrow) M(objectShadow) M(setObjectShadow) M(clearObjectShadow)
      M(setShadowKind) M(shadowHandle) M(setShadowFromHandle) M(bakeShadow) M(objectHatch) M(setObjectHatch)
      M(clearObjectHatch) M(hatchLineCount) M(bakeHatch) M(objectExtrude) M(setObjectExtrude)
      M(clearObjectExtrude) M(bakeExtrude) M(objectPlot) M(setObjectPlot) M(clearObjectPlot)
      // Cutting preparation
      M(nestObjects) M(packagingPreview) M(addPackaging) M(layerByColor) M(autoBridge) M(addWeedBox)
      M(beginWeedLines) M(weedLineSegments) M(addWeedLines) M(endWeedLines) M(cutCheck) M(cutFix)
      // Import and export
      M(loadSvg) M(importSvgFragment) M(loadDxf) M(loadPdf) M(loadEps) M(loadAi) M(importNote) M(keepNoHistory) M(toSvg) M(toSvgRegion)
      M(toPdf) M(toEps) M(toDxf) M(toStl) M(toPreset)
      // Process record
      M(journalEnabled) M(setJournalEnabled) M(clearJournal) M(journalSummary) M(journalFrameDue)
      M(addJournalFrame) M(processReport)
      // 3-D models
      M(loadModel) M(clearModel) M(placeModelDrawing) M(placeModelPaths)      ;
#undef M

  // Written out in full because M always points at RawEditor. The constructor takes no arguments,
  // so a slicer is created without an Editor, and it has its own takeError to ask after a slicer
  // call. Like an editor, it has to be released with delete().
  class_<ModelSlicer>("ModelSlicer")
      .constructor<>()
      .function("load", &ModelSlicer::load)
      .function("render", &ModelSlicer::render)
      .function("clear", &ModelSlicer::clear)
      .function("takeError", &ModelSlicer::takeError);
}
