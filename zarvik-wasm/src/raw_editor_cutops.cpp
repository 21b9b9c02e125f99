// Offset, simplify and warp: one object's outline reshaped.
#include "crossing.h"
#include "raw_editor.h"
#include "zarvik-editor/cutting/offset.h"
#include "zarvik-editor/cutting/simplify.h"
#include "zarvik-editor/cutting/warp.h"

double RawEditor::offsetPath(double id, double distance, const std::string& join, bool blackout) {
  return crossing::id_or_none(cutting::offset_object(ed_.document_mut(), crossing::id(id), distance, join, blackout));
}

bool RawEditor::simplifyPath(double id, double tolerance, bool smooth) {
  return cutting::simplify_object(ed_.document_mut(), crossing::id(id), tolerance, smooth);
}

bool RawEditor::warpToPath(double id, double pathId, double amount, bool fit, const std::string& position,
                           bool reverse, bool flip) {
  return cutting::warp_to_path(ed_.document_mut(), crossing::id(id), crossing::id(pathId),
                               cutting::WarpOptions{amount, fit, position, reverse, flip});
}
