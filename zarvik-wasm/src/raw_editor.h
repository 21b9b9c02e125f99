#pragma once
// The `Editor` class the module exports: one method per row of the engine's
// method table, with the boundary's types (see crossing.h). Document,
// history and query methods answer from editor::Editor (raw_editor.cpp);
// the edits are in raw_editor_edits.cpp, nesting, box templates and weeding
// in raw_editor_nest.cpp, the cutting and shape operations in
// raw_editor_cutops.cpp.
#include <emscripten/val.h>

#include <cstdint>
#include <string>

#include "crossing.h"
#include "zarvik-editor/cutting/weed.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/render/render_items.h"
#include "zarvik-editor/slicing/slicer.h"
#include "zarvik-core/json/json_pieces.h"

class RawEditor {
 public:
  using val = emscripten::val;

  RawEditor(double width, double height) : ed_(width, height) {}
  double width() const { return ed_.width(); }
  double height() const { return ed_.height(); }
  // The failure of the last call that failed, once: undefined, the message,
  // or an Error carrying it when a record argument could not be read.
  val takeError() { return crossing::take(failure_); }
  // Lets the last bulk answer go once the page has copied it: a project's
  // text may run to hundreds of megabytes, and every open tab would
  // otherwise hold its last one until its next bulk answer.
  void releaseBulk() const { std::string().swap(bulk_); }

  // Document, artboards and settings
  void reset(double widthPx, double heightPx);
  void setSize(double widthPx, double heightPx);
  val background() const;
  void setBackground(val color);
  val toJson() const;
  val toJsonChunks() const;
  val toJsonCompact() const;
  val toJsonCompactChunks() const;
  // The compact text in slices: a reading of the text as it stands now
  // (answered by its number; it replaces the one before), then its next
  // bytes, at most `most`, empty at its end. Asking a replaced reading fails.
  double openTextSlices();
  val textSlice(double reading, double most);
  void loadJson(const std::string& text);
  void loadJsonBytes(val bytes);
  // The same load a slice at a time: each continueLoad reads about `budget`
  // bytes and answers true once the project is live.
  void beginLoadBytes(val bytes);
  bool continueLoad(double budget);
  void cancelLoad();
  std::uint32_t activeSheet() const;
  std::uint32_t sheetCount() const;
  std::string sheetNames() const;
  bool setActiveSheet(double index);
  std::uint32_t addSheet(double widthPx, double heightPx);
  std::uint32_t duplicateSheet(double index);
  bool removeSheet(double index);
  bool renameSheet(double index, const std::string& name);
  bool moveSheet(double from, double to);
  std::string view() const;
  void setView(const std::string& view);
  std::string settings() const;
  void setSettings(const std::string& settings);
  val cameraPivot() const;
  void setCameraPivot(double x, double y);
  void clearCameraPivot();

  // History and preview
  void commit();
  bool canUndo() const;
  bool canRedo() const;
  bool undo();
  bool redo();
  void beginPreview();
  bool revertPreview();
  void endPreview(bool keep);

  // Queries
  val renderItems() const;
  // What changed in the items since this call last answered (see
  // render_items_delta_json): the page keeps the list and applies each answer.
  val renderItemsDelta();
  // The same in parts of at most `most` objects (render_items_delta_part_json).
  val renderItemsDeltaPart(double most);
  std::string objectRenderItem(double id) const;
  val objectSummaries() const;
  // The summaries (as objectSummaries writes them) of those of `ids` that
  // exist, in their order: what the Objects panel lists of a changed object.
  val objectSummariesOf(val ids) const;
  val layerTree() const;
  double layerTreeStamp() const;
  val layerObjectIds(double layerId) const;
  double groupLayerOf(double id) const;
  val objectBounds(double id) const;
  val selectionBounds(val ids) const;
  val objectCenters() const;
  // The editor's change record (Editor::change_stamp, changed_since) and
  // the facts of a few objects (Editor::object_facts), for a page that
  // keeps every object's centre and loose ends and mends the changed ones.
  double changeStamp() const;
  val changedSince(double stamp) const;
  val objectFacts(val ids) const;
  val objectTransform(double id) const;
  double objectOpacity(double id) const;
  std::string objectOrigin(double id) const;
  std::string textMeta(double id) const;
  bool isImage(double id) const;
  bool isCroppedImage(double id) const;
  bool isLocked(double id) const;
  val usableIds(val ids) const;
  val imageHref(const std::string& key) const;
  std::string documentColors() const;
  val objectsWithColor(const std::string& color) const;
  val objectsInRect(double x0, double y0, double x1, double y1, bool whole) const;
  double hitTest(double x, double y, double tolerance) const;
  val nodes(double id) const;
  val nodesPacked(double id) const;
  std::uint32_t nodeCount(double id) const;
  val objectPathDInLocalOf(double id, double frameId) const;

  // Creation
  double addRect(double x, double y, double w, double h);
  double addRoundedRect(double x, double y, double w, double h, double radius);
  double addEllipse(double cx, double cy, double rx, double ry);
  double addLine(double x1, double y1, double x2, double y2);
  double addPolygon(double cx, double cy, double sides, double radius);
  double addStar(double cx, double cy, double points, double outer, double inner);
  double addArrow(double x, double y, double angleRad, double length, double shaftWidth, double headLength,
      double headWidth, double headAngleDeg);
  double addText(double x, double y, const std::string& meta, const std::string& outlineD);
  void updateText(double id, const std::string& meta, const std::string& outlineD);
  double addImage(double x, double y, double w, double h, const std::string& dataUrl,
      const std::string& origin);
  double addImageClipped(double x, double y, double w, double h, const std::string& dataUrl,
      const std::string& clipD, const std::string& origin);
  double createPath();
  std::uint32_t pathStartSubpath(double id, double x, double y);
  void pathAppendAnchor(double id, double subpath, double x, double y);
  void pathCloseSubpath(double id, double subpath);
  double markerStroke(val pts, double diameter, const std::string& color, double smoothing);
  bool eraseStroke(val pts, double diameter, double smoothing);
  std::string copyObjects(val ids);
  val pasteObjects(const std::string& text, double dx, double dy);

  // Object edits
  void setObjectTransform(double id, double a, double b, double c, double d, double e, double f);
  void translateObject(double id, double dx, double dy);
  void removeObject(double id);
  void setVisible(double id, bool visible);
  void setObjectLocked(double id, bool locked);
  void setObjectName(double id, const std::string& name);
  void setObjectOpacity(double id, double opacity);
  void moveObject(double id, double layerId, double beforeId);
  void moveLayer(double layerId, double beforeId);
  void extractToTopLevel(double id, double beforeId);
  double groupObjects(val ids);
  void ungroupLayer(double layerId);
  void setLayerVisible(double layerId, bool visible);
  void setLayerLocked(double layerId, bool locked);
  void setLayerName(double layerId, const std::string& name);
  void convertTextToPaths(double id);
  void convertToPath(double id);
  val breakApart(double id);
  bool expandStroke(double id);
  void setPathD(double id, const std::string& d);
  std::uint32_t swapPaint(val ids);
  val arrayGrid(val ids, double rows, double columns, double gapX, double gapY);
  val arrayCircle(val ids, double count, double diameter);
  val arrayPath(val ids, double pathId, double count, double gap, bool rotate);

  // Node editing
  void moveAnchor(double id, double subpath, double anchor, double x, double y);
  void moveHandle(double id, double subpath, double anchor, const std::string& side, double x, double y,
      bool mirror);
  void setAnchorSmooth(double id, double subpath, double anchor, bool smooth);
  std::uint32_t insertAnchor(double id, double subpath, double segment);
  void deleteAnchor(double id, double subpath, double anchor);
  void breakAt(double id, double subpath, double anchor);
  void joinEndpoints(double id, double subpathA, const std::string& endA, double subpathB,
      const std::string& endB);
  void reversePath(double id);
  void reverseSubpath(double id, double subpath);
  void toggleClosed(double id, double subpath);
  void alignHandles(double id, double subpath, double anchor);
  void equalizeHandles(double id, double subpath, double anchor);

  // Corners, booleans and shape operations
  std::string objectCorners(double id);
  bool setObjectCorners(double id, double corners, double innerRatio);
  val cornerList(double id);
  std::uint32_t cornerCount(double id);
  bool filletCorner(double id, double subpath, double anchor, double size);
  bool chamferCorner(double id, double subpath, double anchor, double size);
  std::uint32_t filletCorners(double id, val pairs, double size);
  std::uint32_t chamferCorners(double id, val pairs, double size);
  bool roundCorners(double id, double size);
  double offsetPath(double id, double distance, const std::string& join, bool blackout);
  bool simplifyPath(double id, double tolerance, bool smooth);
  bool warpToPath(double id, double pathId, double amount, bool fit, const std::string& position,
      bool reverse, bool flip);
  double booleanOp(double a, double b, const std::string& operation);
  double unionAll(val ids);
  bool weldSelf(double id);
  val knockout(val ids, double gap);
  val knifeCut(double x0, double y0, double x1, double y1, val ids);
  std::string joinPaths(val ids, double tolerance);
  val openEndpoints(double limit);
  val cropTo(double x0, double y0, double x1, double y1, val ids);
  bool cropImageToShape(double imageId, double shapeId);
  double releaseImageCrop(double imageId);
  double silhouetteSelection(val ids, bool keepOriginals, bool blackout, double gap, bool cutLine);
  double invertSelection(val ids, bool keepOriginals, const std::string& mode, double gapOrBorder,
      bool whiteAsPaper);

  // Styles and effects
  void setFill(double id, const std::string& color);
  void clearFill(double id);
  void setStroke(double id, const std::string& color, double width);
  void setStrokeColor(double id, const std::string& color);
  void setStrokeWidth(double id, double width);
  void setStrokeAlign(double id, const std::string& align);
  void setStrokeDash(double id, val lengths);
  val strokeDash(double id);
  void clearStroke(double id);
  std::string strokeProfile(double id);
  void clearStrokeProfile(double id);
  void setStrokeProfileStop(double id, double subpath, double t, double width);
  void removeStrokeProfileStop(double id, double stop);
  std::string strokeProfileNearest(double id, double x, double y);
  val strokeProfilePoint(double id, double subpath, double t);
  std::string objectArrow(double id);
  bool setObjectArrow(double id, double length, double shaftWidth, double headLength, double headWidth,
      double headAngle);
  std::string objectShadow(double id);
  bool setObjectShadow(double id, const std::string& shadow);
  void clearObjectShadow(double id);
  bool setShadowKind(double id, const std::string& kind);
  val shadowHandle(double id);
  bool setShadowFromHandle(double id, double x, double y);
  double bakeShadow(double id);
  std::string objectHatch(double id);
  bool setObjectHatch(double id, const std::string& hatch);
  void clearObjectHatch(double id);
  std::uint32_t hatchLineCount(double id);
  double bakeHatch(double id);
  std::string objectExtrude(double id);
  bool setObjectExtrude(double id, const std::string& extrude);
  void clearObjectExtrude(double id);
  val bakeExtrude(double id);
  std::string objectPlot(double id);
  void setObjectPlot(double id, const std::string& role, double force, double speed, double passes,
      double head);
  void clearObjectPlot(double id);

  // Cutting preparation
  std::string nestObjects(val ids, double gap, bool allowRotation, bool keepClear);
  std::string packagingPreview(const std::string& params);
  std::string addPackaging(const std::string& params, double x, double y);
  std::string layerByColor(val ids, const std::string& options);
  std::string autoBridge(val ids, double width, const std::string& side);
  val addWeedBox(val ids, double offset, double radius, bool separate);
  val beginWeedLines(val ids, double boxId, double gap);
  val weedLineSegments(bool horizontal, double position);
  val addWeedLines(val pairs, double boxId);
  void endWeedLines();
  std::string cutCheck(val ids, const std::string& material, double minWidth);
  std::string cutFix(val ids, const std::string& material, double minWidth, const std::string& kinds);

  // Import and export
  void loadSvg(const std::string& text, double dpi, bool fitArtboard, val fileName);
  void importSvgFragment(const std::string& text, const std::string& origin);
  void loadDxf(const std::string& text, val fileName);
  val importNote() const;
  void keepNoHistory() { ed_.keep_no_history(); }
  void loadPdf(val bytes, val fileName);
  void loadEps(val bytes, val fileName);
  void loadAi(val bytes, val fileName);
  std::string toSvg(val ids);
  std::string toSvgRegion(val ids, double x, double y, double size);
  val toPdf(val ids);
  std::string toEps(val ids);
  std::string toDxf(val ids);
  val toStl(val ids, double depth);
  std::string toPreset(val ids, const std::string& presetId);

  // Process record
  bool journalEnabled();
  void setJournalEnabled(bool on);
  void clearJournal();
  std::string journalSummary();
  double journalFrameDue();
  bool addJournalFrame(double entry, const std::string& jpegDataUrl);
  val processReport(const std::string& title, const std::string& appVersion, double timeMs,
      val cover);

  // 3-D models
  std::string loadModel(val bytes, const std::string& format);
  void clearModel();
  val placeModelDrawing(const std::string& params, double x, double y, const std::string& origin);
  val placeModelPaths(const std::string& contours, const std::string& silhouette, double x, double y,
      const std::string& origin);
 private:
  void fail(std::string message) { failure_ = crossing::Failure{std::move(message), false}; }
  void fail_record(std::string message) { failure_ = crossing::Failure{std::move(message), true}; }
  val bulk(std::string text) const {
    bulk_ = std::move(text);
    return crossing::text_view(bulk_);
  }
  // A bulk array, in pieces the page decodes and parses one by one.
  val bulk_array(std::string text) const { return bulk(json::split_array(std::move(text))); }

  editor::Editor ed_;
  // The offered in-editor slicer (the page slices in its worker instead).
  slicing::Slicer model_;
  std::optional<crossing::Failure> failure_;
  // The weed-line session, from beginWeedLines to its end (at most one).
  std::optional<cutting::WeedSession> weed_;
  // The last bulk answer, alive until the next one (see crossing::text_view).
  mutable std::string bulk_;
  std::optional<editor::TextReading> reading_;
  double reading_number_ = 0;
  // What renderItemsDelta handed the page last.
  render_items::DeliveredItems delivered_;
};

// A 3-D mesh turned into line drawings: the model worker holds one.
class ModelSlicer {
 public:
  using val = emscripten::val;

  std::string load(val bytes, const std::string& format);
  std::string render(const std::string& params);
  void clear();
  val takeError() { return crossing::take(failure_); }

 private:
  slicing::Slicer slicer_;
  std::optional<crossing::Failure> failure_;
};
