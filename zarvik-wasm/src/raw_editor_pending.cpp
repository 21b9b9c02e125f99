// Methods whose bodies belong to later engine work (creation and edits, node
// operations, styles, cutting preparation, imports and exports, 3-D models). Each answers the neutral result of its kind: nothing,
// false, 0, an empty list or record, or "none".
#include "crossing.h"
#include "raw_editor.h"
#include "zarvik-editor/io/import_load.h"

using emscripten::val;

namespace {

using VectorLoader = kv::Status (*)(editor::Editor&, std::string_view, const std::optional<std::string>&);

// Shared path behind loadPdf, loadEps and loadAi: it copies the page's bytes into C++ memory,
// views them as text and runs the given loader on the editor. The loader's Status goes back
// unchanged, so each caller decides how to report a failure. A new format can reuse this if its
// loader has exactly the VectorLoader signature.
kv::Status load_vector_file(editor::Editor& ed, const val& bytes, const val& fileName, VectorLoader load) {
  // This named local owns the bytes until the function returns. The view below only points into
  // it, so building the view from a temporary list would leave it dangling before the loader runs.
  const std::vector<std::uint8_t> data = crossing::byte_list(bytes);
  // The length is passed explicitly because these formats can hold zero bytes: the four bytes 25
  // 00 50 44 give a view of size 4, where a C string would stop after 1. An empty list gives a
  // view of size 0, which is valid even if data() is null.
  const std::string_view view(reinterpret_cast<const char*>(data.data()), data.size());
  // Both the view and the optional name live only until this call ends, so a loader that needs
  // either later has to copy it.
  return load(ed, view, crossing::optional_text(fileName));
}

}  // namespace

// Queries

// Creation
double RawEditor::addRect(double, double, double, double) { return 0; }
// Parameters are left unnamed through this group because the bodies do not read them; the answer
// is the same for every argument, including zero, negative or NaN sizes.
double RawEditor::addRoundedRect(double, double, double, double, double) { return 0; }
double RawEditor::addEllipse(double, double, double, double) { return 0; }
double RawEditor::addLine(double, double, double, double) { return 0; }
double RawEditor::addPolygon(double, double, double, double) { return 0; }
double RawEditor::addStar(double, double, double, double, double) { return 0; }
double RawEditor::addArrow(double, double, double, double, double, double, double, double) { return 0; }
double RawEditor::addText(double, double, const std::string&, const std::string&) { return 0; }
void RawEditor::updateText(double, const std::string&, const std::string&) {}
double RawEditor::addImage(double, double, double, double, const std::string&,
    const std::string&) { return 0; }
double RawEditor::addImageClipped(double, double, double, double, const std::string&, const std::string&,
    const std::string&) { return 0; }
double RawEditor::createPath() { return 0; }
// The result is a 32-bit index, so "none" is kNoneSmall here, as in insertAnchor. Methods that
// answer an id as a double use kNoneId instead; the two constants belong to different return types
// and should not be swapped.
std::uint32_t RawEditor::pathStartSubpath(double, double, double) { return crossing::kNoneSmall; }
void RawEditor::pathAppendAnchor(double, double, double, double) {}
void RawEditor::pathCloseSubpath(double, double) {}
// "None" is the named constant kNoneId here, while the add methods above answer a literal 0. Code
// that checks for a missing object should follow the value of the method it called.
double RawEditor::markerStroke(val, double, const std::string&, double) { return crossing::kNoneId; }
bool RawEditor::eraseStroke(val, double, double) { return false; }
// The braces build an empty std::string, not the two characters "{}". The page receives '', which
// JSON.parse rejects, so a caller has to test for empty text before parsing.
std::string RawEditor::copyObjects(val) { return {}; }
// An empty list rather than undefined, so a caller can loop over the result without a null check
// and simply does no passes.
val RawEditor::pasteObjects(const std::string&, double, double) { return crossing::f64({}); }

// Object edits
void RawEditor::setObjectTransform(double, double, double, double, double, double, double) {}
void RawEditor::translateObject(double, double, double) {}
void RawEditor::removeObject(double) {}
void RawEditor::setVisible(double, bool) {}
void RawEditor::setObjectLocked(double, bool) {}
void RawEditor::setObjectName(double, const std::string&) {}
void RawEditor::setObjectOpacity(double, double) {}
void RawEditor::moveObject(double, double, double) {}
void RawEditor::moveLayer(double, double) {}
void RawEditor::extractToTopLevel(double, double) {}
// Uses kNoneId for "no group made", the same convention as booleanOp, unionAll and offsetPath.
double RawEditor::groupObjects(val) { return crossing::kNoneId; }
void RawEditor::ungroupLayer(double) {}
void RawEditor::setLayerVisible(double, bool) {}
void RawEditor::setLayerLocked(double, bool) {}
void RawEditor::setLayerName(double, const std::string&) {}
void RawEditor::convertTextToPaths(double) {}
void RawEditor::convertToPath(double) {}
val RawEditor::breakApart(double) { return crossing::f64({}); }
bool RawEditor::expandStroke(double) { return false; }
void RawEditor::setPathD(double, const std::string&) {}
// A plain 0, not kNoneSmall: this number is not an index, so it does not use the "none" marker.
std::uint32_t RawEditor::swapPaint(val) { return 0; }
val RawEditor::arrayGrid(val, double, double, double, double) { return crossing::f64({}); }
val RawEditor::arrayCircle(val, double, double) { return crossing::f64({}); }
val RawEditor::arrayPath(val, double, double, double, bool) { return crossing::f64({}); }

// Node editing
void RawEditor::moveAnchor(double, double, double, double, double) {}
void RawEditor::moveHandle(double, double, double, const std::string&, double, double, bool) {}
void RawEditor::setAnchorSmooth(double, double, double, bool) {}
std::uint32_t RawEditor::insertAnchor(double, double, double) { return crossing::kNoneSmall; }
void RawEditor::deleteAnchor(double, double, double) {}
void RawEditor::breakAt(double, double, double) {}
void RawEditor::joinEndpoints(double, double, const std::string&, double, const std::string&) {}
void RawEditor::reversePath(double) {}
void RawEditor::reverseSubpath(double, double) {}
void RawEditor::toggleClosed(double, double) {}
void RawEditor::alignHandles(double, double, double) {}
void RawEditor::equalizeHandles(double, double, double) {}

// Corners, booleans and shape operations
std::string RawEditor::objectCorners(double) { return {}; }
bool RawEditor::setObjectCorners(double, double, double) { return false; }
val RawEditor::cornerList(double) { return crossing::f64({}); }
// Agrees with cornerList above, which answers an empty list: zero corners in both. Keep the two in
// step, since a caller may use one to bound reads from the other.
std::uint32_t RawEditor::cornerCount(double) { return 0; }
bool RawEditor::filletCorner(double, double, double, double) { return false; }
bool RawEditor::chamferCorner(double, double, double, double) { return false; }
// The plural forms answer a number and the single-corner forms a bool. In JavaScript both 0 and
// false are falsy, but a strict comparison tells them apart.
std::uint32_t RawEditor::filletCorners(double, val, double) { return 0; }
std::uint32_t RawEditor::chamferCorners(double, val, double) { return 0; }
bool RawEditor::roundCorners(double, double) { return false; }
double RawEditor::offsetPath(double, double, const std::string&, bool) { return crossing::kNoneId; }
bool RawEditor::simplifyPath(double, double, bool) { return false; }
bool RawEditor::warpToPath(double, double, double, bool, const std::string&, bool, bool) { return false; }
double RawEditor::booleanOp(double, double, const std::string&) { return crossing::kNoneId; }
double RawEditor::unionAll(val) { return crossing::kNoneId; }
bool RawEditor::weldSelf(double) { return false; }
val RawEditor::knockout(val, double) { return crossing::f64({}); }
val RawEditor::knifeCut(double, double, double, double, val) { return crossing::f64({}); }
std::string RawEditor::joinPaths(val, double) { return {}; }
val RawEditor::openEndpoints(double) { return crossing::f64({}); }
val RawEditor::cropTo(double, double, double, double, val) { return crossing::f64({}); }
bool RawEditor::cropImageToShape(double, double) { return false; }
double RawEditor::releaseImageCrop(double) { return crossing::kNoneId; }
bool RawEditor::coverObject(double, double) { return false; }
double RawEditor::silhouetteSelection(val, bool, bool, double, bool) { return crossing::kNoneId; }
// Answers 0 where silhouetteSelection just above answers kNoneId, so one shared check for "nothing
// made" does not fit both.
double RawEditor::invertSelection(val, bool, const std::string&, double, bool) { return 0; }

// Styles and effects
void RawEditor::setFill(double, const std::string&) {}
void RawEditor::clearFill(double) {}
void RawEditor::setStroke(double, const std::string&, double) {}
void RawEditor::setStrokeColor(double, const std::string&) {}
void RawEditor::setStrokeWidth(double, double) {}
void RawEditor::setStrokeAlign(double, const std::string&) {}
void RawEditor::setStrokeDash(double, val) {}
val RawEditor::strokeDash(double) { return crossing::f64({}); }
void RawEditor::clearStroke(double) {}
std::string RawEditor::strokeProfile(double) { return {}; }
void RawEditor::clearStrokeProfile(double) {}
void RawEditor::setStrokeProfileStop(double, double, double, double) {}
void RawEditor::removeStrokeProfileStop(double, double) {}
std::string RawEditor::strokeProfileNearest(double, double, double) { return {}; }
// Undefined, unlike the empty lists returned by strokeDash and shadowHandle. A caller must test
// for it before reading an index or a field, because reading a property of undefined throws in
// JavaScript.
val RawEditor::strokeProfilePoint(double, double, double) { return val::undefined(); }
std::string RawEditor::objectArrow(double) { return {}; }
bool RawEditor::setObjectArrow(double, double, double, double, double, double) { return false; }
std::string RawEditor::objectShadow(double) { return {}; }
bool RawEditor::setObjectShadow(double, const std::string&) { return false; }
void RawEditor::clearObjectShadow(double) {}
bool RawEditor::setShadowKind(double, const std::string&) { return false; }
val RawEditor::shadowHandle(double) { return crossing::f64({}); }
bool RawEditor::setShadowFromHandle(double, double, double) { return false; }
double RawEditor::bakeShadow(double) { return crossing::kNoneId; }
std::string RawEditor::objectHatch(double) { return {}; }
bool RawEditor::setObjectHatch(double, const std::string&) { return false; }
void RawEditor::clearObjectHatch(double) {}
std::uint32_t RawEditor::hatchLineCount(double) { return 0; }
double RawEditor::bakeHatch(double) { return crossing::kNoneId; }
std::string RawEditor::objectExtrude(double) { return {}; }
bool RawEditor::setObjectExtrude(double, const std::string&) { return false; }
void RawEditor::clearObjectExtrude(double) {}
val RawEditor::bakeExtrude(double) { return crossing::f64({}); }
std::string RawEditor::objectPlot(double) { return {}; }
void RawEditor::setObjectPlot(double, const std::string&, double, double, double, double) {}
void RawEditor::clearObjectPlot(double) {}

// Cutting preparation
std::string RawEditor::nestObjects(val, double, bool, bool) { return "{}"; }
// The answer is the JSON text of an empty object, so JSON.parse succeeds and every field reads as
// undefined. This differs from the `return {}` methods, whose result is empty text.
std::string RawEditor::packagingPreview(const std::string&) { return "{}"; }
// An array here, not an object: parsed, it has length 0 and can be looped over directly, which
// "{}" could not.
std::string RawEditor::addPackaging(const std::string&, double, double) { return "[]"; }
std::string RawEditor::layerByColor(val, const std::string&) { return "{}"; }
std::string RawEditor::autoBridge(val, double, const std::string&) { return "{}"; }
val RawEditor::addWeedBox(val, double, double, bool) { return crossing::f64({}); }
// Undefined means no weeding session was opened. These four calls keep nothing between them, so
// weedLineSegments, addWeedLines and endWeedLines give the same answers whether or not this one
// ran first.
val RawEditor::beginWeedLines(val, double, double) { return val::undefined(); }
val RawEditor::weedLineSegments(bool, double) { return crossing::f64({}); }
val RawEditor::addWeedLines(val, double) { return crossing::f64({}); }
void RawEditor::endWeedLines() {}
std::string RawEditor::cutCheck(val, const std::string&, double) { return "{}"; }
std::string RawEditor::cutFix(val, const std::string&, double, const std::string&) { return "{}"; }

// Import and export
void RawEditor::loadSvg(const std::string&, double, bool, val) {}
void RawEditor::importSvgFragment(const std::string&, const std::string&) {}
void RawEditor::loadDxf(const std::string&, val) {}
// Both arguments are handles to JavaScript values, so passing them by value does not copy the
// file; the copy is made once in load_vector_file. The status exists only inside the if, and its
// message goes to fail when the load did not succeed. Nothing is returned either way, so a normal
// return does not by itself mean the drawing was read.
void RawEditor::loadPdf(val bytes, val fileName) {
  if (auto s = load_vector_file(ed_, bytes, fileName, imports::load_pdf); !s.ok()) fail(s.message());
}
// Same steps and failure reporting as loadPdf, with the EPS loader as the function pointer.
void RawEditor::loadEps(val bytes, val fileName) {
  if (auto s = load_vector_file(ed_, bytes, fileName, imports::load_eps); !s.ok()) fail(s.message());
}
// AI files have a loader of their own rather than going through loadPdf, so a change to the PDF
// entry point does not reach them.
void RawEditor::loadAi(val bytes, val fileName) {
  if (auto s = load_vector_file(ed_, bytes, fileName, imports::load_ai); !s.ok()) fail(s.message());
}
std::string RawEditor::toSvg(val) { return {}; }
std::string RawEditor::toSvgRegion(val, double, double, double) { return {}; }
// Binary formats answer an empty byte list, as toStl does, while the text formats around them
// answer an empty string. Callers should test the length, which works for both.
val RawEditor::toPdf(val) { return crossing::bytes({}); }
std::string RawEditor::toEps(val) { return {}; }
std::string RawEditor::toDxf(val) { return {}; }
val RawEditor::toStl(val, double) { return crossing::bytes({}); }
std::string RawEditor::toPreset(val, const std::string&) { return {}; }

// 3-D models
std::string RawEditor::loadModel(val, const std::string&) { return "{}"; }
void RawEditor::clearModel() {}
val RawEditor::placeModelDrawing(const std::string&, double, double,
    const std::string&) { return crossing::f64({}); }
val RawEditor::placeModelPaths(const std::string&, const std::string&, double, double,
    const std::string&) { return crossing::f64({}); }
// 3-D model slicer
std::string ModelSlicer::load(val, const std::string&) { return "{}"; }
// Both keys are present with empty arrays, so a caller can loop over contours and silhouette
// without checking that they exist; load's "{}" gives no such promise. The raw string form keeps
// the JSON quotes free of backslashes.
std::string ModelSlicer::render(const std::string&) { return R"({"contours":[],"silhouette":[]})"; }
// Holds nothing to release, so calling it twice or before load makes no difference.
void ModelSlicer::clear() {}
