// The compact project text in slices (see text_reading.h), and the layout of
// that text: the project's own fields, then its artboards, the live one as
// its snapshot's pieces and the others as their kept text. The whole compact
// text (Editor::to_json(false)) is this reading taken in one slice.
#include "zarvik-editor/editor/text_reading.h"

#include <algorithm>
#include <utility>

#include "zarvik-editor/editor/editor.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"

namespace editor {

TextReading::TextReading(std::vector<Part> parts) : parts_(std::move(parts)) {
  for (const Part& p : parts_) size_ += p.piece ? p.piece->size() : p.text.size();
}

std::string TextReading::next(std::size_t most) {
  std::string out;
  const std::size_t want = std::min(std::max<std::size_t>(most, 1), size_ - read_);
  out.reserve(want);
  while (out.size() < want && part_ < parts_.size()) {
    const Part& p = parts_[part_];
    // A piece may have become a difference since the reading began (a
    // commit kept it as the change of a newer text); its text is the same.
    std::string_view text = p.text;
    if (p.piece) {
      if (const auto whole = p.piece->whole()) {
        text = *whole;
      } else {
        if (rebuilt_of_ != part_) {
          rebuilt_ = p.piece->text();
          rebuilt_of_ = part_;
        }
        text = rebuilt_;
      }
    }
    const std::size_t take = std::min(want - out.size(), text.size() - at_);
    out.append(text.substr(at_, take));
    at_ += take;
    if (at_ == text.size()) {
      ++part_;
      at_ = 0;
      std::string().swap(rebuilt_);
      rebuilt_of_ = static_cast<std::size_t>(-1);
    }
  }
  read_ += out.size();
  return out;
}

TextReading Editor::read_text() const {
  // The project's own fields, from a record without sheets; the codec
  // writes "sheets" last.
  const model::Project p = project_fields();
  json::Writer w(false);
  w.begin_object();
  for (const json::Field& f : json::Codec<model::Project>::fields) {
    if (f.omit && f.omit(&p)) continue;
    if (f.name == "sheets") break;
    w.key(f.name);
    f.write(w, &p);
  }
  std::vector<TextReading::Part> parts;
  const Snapshot live = write_snapshot();
  parts.reserve(live.pieces.size() + 3 * sheets_.size() + 2);
  auto text = [&](std::string t) { parts.push_back({nullptr, std::move(t)}); };
  std::string between = w.take() + ",\"sheets\":[";
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    if (i) between += ',';
    between += "{\"name\":";
    between += json::to_json_compact(sheets_[i].name);
    between += ",\"doc\":";
    if (i == active_) {
      text(std::exchange(between, std::string()));
      for (const PieceRef& piece : live.pieces) parts.push_back({piece, {}});
    } else {
      between += sheets_[i].doc_json;
    }
    between += '}';
  }
  between += "]}";
  text(std::move(between));
  return TextReading(std::move(parts));
}

}  // namespace editor
