#pragma once
// Where each object of a project text stands, found a slice at a time, so
// that a large project can be read object by object between the page's
// other work. The scan follows the project's own shape (the root's
// "sheets", each sheet's "doc", its "layers", each layer's "objects") and
// passes over every other value whole; it judges only the punctuation
// between the values it walks. What it passes over is read, and so checked,
// by the readers the text is then handed to: the text without the objects
// (`head`) and each object's own text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

struct ObjectSpan {
  std::uint32_t sheet = 0;  // index in the root's "sheets"
  std::uint32_t layer = 0;  // index in that sheet's "layers"
  std::size_t begin = 0, end = 0;  // the object's bytes in the text
};

// A layer's record up to its objects: from its opening brace to the opening
// bracket of its "objects" list (a layer without one has no span).
struct LayerSpan {
  std::uint32_t sheet = 0, layer = 0;
  std::size_t begin = 0, end = 0;  // end: just past the bracket
};

class ObjectScan {
 public:
  // Done: the whole text is scanned. Unsuited: the text is not a project of
  // the current form in a shape the scan follows (not JSON, the older
  // single-document form, a key written with escapes, a repeated key): it is
  // to be read whole.
  enum class Step { More, Done, Unsuited };

  explicit ObjectScan(std::string_view text);
  // Goes on for about `budget` bytes of the text (at least one value).
  Step run(std::size_t budget);
  // The text with every layer's "objects" list left empty.
  std::string head() const;
  const std::vector<ObjectSpan>& objects() const { return objects_; }
  const std::vector<LayerSpan>& layers() const { return layers_; }
  std::size_t scanned() const { return at_; }

 private:
  enum class Role : std::uint8_t { Root, Sheets, Sheet, Doc, Layers, Layer, Objects };
  enum class Expect : std::uint8_t { First, Key, Value, Next };
  struct Frame {
    Role role;
    Expect expect = Expect::First;
    std::uint32_t sheet = 0, layer = 0;  // where this frame stands
    std::uint32_t count = 0;             // elements so far (lists)
    bool walked = false;                 // the key this frame walks into came already (records)
    std::size_t open = 0;                // the opening bracket's index
  };
  struct Cut { std::size_t begin, end; };

  Step step();
  bool skip_value();
  bool skip_string();
  void skip_ws();

  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<Frame> stack_;
  // The key just read and whether the value after it is walked into.
  bool walk_next_ = false;
  bool started_ = false, saw_sheets_ = false;
  std::vector<ObjectSpan> objects_;
  std::vector<LayerSpan> layers_;
  std::vector<Cut> cuts_;
};

}  // namespace editor
