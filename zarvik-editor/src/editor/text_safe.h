#pragma once
// Whether a document's JSON text reads back as the same document. The
// writer puts a stand-in where a number is not finite, and the reader
// refuses a text that is not UTF-8; everything else comes back as it was.
#include "zarvik-core/model/project.h"

namespace editor {

bool text_keeps(const model::Document& doc);
bool text_keeps(const model::Object& object);

}  // namespace editor
