#pragma once
// The compact project text as it stood at one moment, handed out a slice at
// a time. The reading holds the texts it is made of (the live artboard's
// pieces, which the history shares, and a copy of each other artboard's
// text), never the whole text at once, so a page can take a project of many
// megabytes in slices of its own size while edits go on: later edits do not
// reach a reading begun before them.
#include <cstddef>
#include <string>
#include <vector>

#include "zarvik-editor/editor/history.h"

namespace editor {

class TextReading {
 public:
  // One part of the text: a piece the history shares, or text of its own.
  struct Part {
    PieceRef piece;
    std::string text;
  };

  TextReading() = default;
  explicit TextReading(std::vector<Part> parts);

  // Bytes of the whole text, and how many have been handed out.
  std::size_t size() const { return size_; }
  std::size_t read() const { return read_; }
  bool done() const { return read_ == size_; }
  // The next bytes of the text, at most `most` (at least one while any are
  // left, whatever `most`); empty once the whole text has been handed out.
  // A slice may end inside a character: the slices joined are the text.
  std::string next(std::size_t most);

 private:
  std::vector<Part> parts_;
  std::size_t size_ = 0;
  std::size_t read_ = 0;
  std::size_t part_ = 0;  // the part being read
  std::size_t at_ = 0;    // bytes of it already handed out
  // A piece kept as a difference, rebuilt once while it is read.
  std::string rebuilt_;
  std::size_t rebuilt_of_ = static_cast<std::size_t>(-1);
};

}  // namespace editor
