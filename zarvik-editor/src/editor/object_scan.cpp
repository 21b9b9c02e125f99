/*
 * Walks a project's JSON text without building values, and notes the byte ranges of its layer
 * openings, its objects and the insides of its objects lists. A stack of frames follows the one
 * path root, sheets, doc, layers, objects, and each frame holds what it expects next; values off
 * that path are passed over whole. The position and stack live in the scan, so run() can stop
 * after a budget and go on later. head() uses the noted cuts and is complete only after
 * Step::Done.
 */
#include "editor/object_scan.h"

namespace editor {

// Only a view is kept, and the noted ranges are offsets into it, so the text must outlive the
// scan.
ObjectScan::ObjectScan(std::string_view text) : text_(text) {}

void ObjectScan::skip_ws() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
    ++at_;
  }
}

bool ObjectScan::skip_string() {
  ++at_;  // the opening quote
  while (true) {
    const std::size_t k = text_.find_first_of("\"\\", at_);
    if (k == std::string_view::npos) return false;
    if (text_[k] == '"') {
      at_ = k + 1;
      return true;
    }
    at_ = k + 2;  // an escape and the byte it escapes
  }
}

// A value passed over whole: a string, a list or record by its brackets
// (strings inside skipped), else the run of bytes a number or literal is.
bool ObjectScan::skip_value() {
  const char c = text_[at_];
  if (c == '"') return skip_string();
  if (c == '{' || c == '[') {
    std::size_t depth = 0;
    while (at_ < text_.size()) {
      const char d = text_[at_];
      if (d == '"') {
        if (!skip_string()) return false;
        continue;
      }
      if (d == '{' || d == '[') {
        ++depth;
      } else if (d == '}' || d == ']') {
        if (--depth == 0) {
          ++at_;
          return true;
        }
      }
      ++at_;
    }
    return false;
  }
  const std::size_t begin = at_;
  while (at_ < text_.size()) {
    const char d = text_[at_];
    const bool part = (d >= '0' && d <= '9') || (d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || d == '+' ||
                      d == '-' || d == '.';
    if (!part) break;
    ++at_;
  }
  // An empty run means no value stood here, as in {"a":,}, and the scan ends as Unsuited.
  return at_ > begin;
}

ObjectScan::Step ObjectScan::step() {
  skip_ws();
  if (!started_) {
    if (at_ >= text_.size() || text_[at_] != '{') return Step::Unsuited;
    Frame root{Role::Root};
    root.open = at_++;
    stack_.push_back(root);
    started_ = true;
    return Step::More;
  }
  // With the root closed, only whitespace may follow, and a root without "sheets" does not count
  // as a project.
  if (stack_.empty()) return at_ == text_.size() && saw_sheets_ ? Step::Done : Step::Unsuited;
  if (at_ >= text_.size()) return Step::Unsuited;
  const char c = text_[at_];
  Frame& f = stack_.back();
  auto close = [&] {
    // The cut leaves out both brackets, so head() still has a well-formed empty list here.
    if (f.role == Role::Objects) cuts_.push_back({f.open + 1, at_});
    ++at_;
    stack_.pop_back();
    return Step::More;
  };
  auto enter = [&](Role role, std::uint32_t sheet, std::uint32_t layer) {
    Frame inner{role};
    inner.sheet = sheet;
    inner.layer = layer;
    inner.open = at_++;
    stack_.push_back(inner);  // `f` is not used after this
    return Step::More;
  };
  const bool record = f.role == Role::Root || f.role == Role::Sheet || f.role == Role::Doc || f.role == Role::Layer;
  if (record) {
    switch (f.expect) {
      case Expect::First:
        if (c == '}') return close();
        [[fallthrough]];
      case Expect::Key: {
        if (c != '"') return Step::Unsuited;
        // Stopping at a backslash too refuses escaped keys, since the raw bytes are compared with
        // the walked names below.
        const std::size_t end = text_.find_first_of("\"\\", at_ + 1);
        if (end == std::string_view::npos || text_[end] != '"') return Step::Unsuited;
        const std::string_view key = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        skip_ws();
        if (at_ >= text_.size() || text_[at_] != ':') return Step::Unsuited;
        ++at_;
        const std::string_view walks = f.role == Role::Root    ? "sheets"
                                       : f.role == Role::Sheet ? "doc"
                                       : f.role == Role::Doc   ? "layers"
                                                               : "objects";
        walk_next_ = key == walks;
        if (walk_next_) {
          // A second walked key in one record would number its sheets or layers from 0 again, and
          // the noted indexes would be ambiguous.
          if (f.walked) return Step::Unsuited;
          f.walked = true;
          if (f.role == Role::Root) saw_sheets_ = true;
        }
        f.expect = Expect::Value;
        return Step::More;
      }
      case Expect::Value: {
        // Set before enter() pushes a frame, which may move the stack's storage; once the inner
        // frame closes, this one goes on at the comma or bracket.
        f.expect = Expect::Next;
        if (!walk_next_) return skip_value() ? Step::More : Step::Unsuited;
        walk_next_ = false;
        const Role inner = f.role == Role::Root    ? Role::Sheets
                           : f.role == Role::Sheet ? Role::Doc
                           : f.role == Role::Doc   ? Role::Layers
                                                   : Role::Objects;
        if (c != (inner == Role::Doc ? '{' : '[')) return Step::Unsuited;
        // The opening runs from the layer's brace through the list's bracket: for
        // {"id":1,"objects":[ starting at 100 it is 100 to 119, end excluded.
        if (inner == Role::Objects) layers_.push_back({f.sheet, f.layer, f.open, at_ + 1});
        return enter(inner, f.sheet, f.layer);
      }
      case Expect::Next:
        if (c == ',') {
          ++at_;
          f.expect = Expect::Key;
          return Step::More;
        }
        return c == '}' ? close() : Step::Unsuited;
    }
    return Step::Unsuited;
  }
  switch (f.expect) {
    case Expect::First:
      if (c == ']') return close();
      [[fallthrough]];
    case Expect::Value: {
      const std::uint32_t index = f.count++;
      f.expect = Expect::Next;
      if (f.role == Role::Objects) {
        const std::size_t begin = at_;
        if (!skip_value()) return Step::Unsuited;
        objects_.push_back({f.sheet, f.layer, begin, at_});
        return Step::More;
      }
      if (c != '{') return Step::Unsuited;
      if (f.role == Role::Sheets) return enter(Role::Sheet, index, 0);
      return enter(Role::Layer, f.sheet, index);
    }
    case Expect::Next:
      if (c == ',') {
        ++at_;
        // Value, not First, so a closing bracket right after a comma is Unsuited.
        f.expect = Expect::Value;
        return Step::More;
      }
      return c == ']' ? close() : Step::Unsuited;
    case Expect::Key:
      break;
  }
  return Step::Unsuited;
}

ObjectScan::Step ObjectScan::run(std::size_t budget) {
  const std::size_t start = at_;
  while (true) {
    const Step s = step();
    if (s != Step::More) return s;
    // Checked after a step, so each call makes progress even with a budget of 0, and one large
    // object may overrun it.
    if (at_ - start >= budget) return Step::More;
  }
}

std::string ObjectScan::head() const {
  std::size_t size = text_.size();
  // Objects lists are not walked into, so the cuts are disjoint and in text order, which this sum
  // and the copying below rely on.
  for (const Cut& c : cuts_) size -= c.end - c.begin;
  std::string out;
  out.reserve(size);
  std::size_t from = 0;
  for (const Cut& c : cuts_) {
    out.append(text_.substr(from, c.begin - from));
    from = c.end;
  }
  out.append(text_.substr(from));
  return out;
}

}  // namespace editor
