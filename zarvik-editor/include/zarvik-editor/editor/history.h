#pragma once
// The undo history of one artboard: snapshots of the document's compact
// text, each held as a list of pieces. A piece is one object's text, a
// layer's opening or a bit of structure; an object unchanged between two
// steps shares one piece, so a step costs what it changed. A piece that a
// newer step replaced is kept as its difference from the newer text (a move
// changes a few numbers of an object's text), so older steps of a large
// drawing cost little more than their edits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// The bytes every piece of one editor holds, shared by its pieces.
struct PieceLedger {
  std::size_t bytes = 0;
};

// A text that pieces are bytes of (a project text read in, whose objects'
// texts become the pieces of its first step without being copied).
using SharedText = std::shared_ptr<const std::string>;

class Piece {
 public:
  Piece(std::string text, std::shared_ptr<PieceLedger> ledger);
  // The `size` bytes of `source` from `at`, held as a part of it.
  Piece(SharedText source, std::size_t at, std::size_t size, std::shared_ptr<PieceLedger> ledger);
  ~Piece();
  Piece(const Piece&) = delete;
  Piece& operator=(const Piece&) = delete;

  std::size_t size() const { return size_; }
  // The whole text (a piece kept as a difference is rebuilt).
  std::string text() const;
  // Appends the whole text to `out`.
  void append_to(std::string& out) const;
  // The text while it is held whole; none for a difference.
  std::optional<std::string_view> whole() const {
    if (base_) return std::nullopt;
    if (source_) return std::string_view(*source_).substr(at_, size_);
    return std::string_view(held_);
  }
  // Keeps this text as its difference from `newer` (which must be held whole
  // and never becomes older than this one), when that is much smaller.
  void keep_as_change_of(const std::shared_ptr<Piece>& newer);
  // What this piece holds in memory (a part of a larger text counts as its bytes).
  std::size_t held_bytes() const { return held_.capacity() + sizeof(Piece) + (source_ ? size_ : 0); }

 private:
  std::string held_;                  // the whole text, or the changed middle
  SharedText source_;                 // or the larger text the whole text is a part of
  std::size_t at_ = 0;                // where in `source_`
  std::shared_ptr<const Piece> base_;  // the newer text this one differs from
  std::size_t prefix_ = 0, suffix_ = 0;  // bytes shared with base_ at each end
  std::size_t size_ = 0;
  std::size_t counted_ = 0;
  std::shared_ptr<PieceLedger> ledger_;
};

using PieceRef = std::shared_ptr<Piece>;

struct Snapshot {
  std::vector<PieceRef> pieces;
  std::size_t size = 0;  // bytes of the whole text

  bool empty() const { return pieces.empty(); }
  // Appends a piece; answers its size.
  std::size_t add(PieceRef piece) {
    const std::size_t n = piece->size();
    size += n;
    pieces.push_back(std::move(piece));
    return n;
  }
  std::string text() const;
  // Lowercase hex SHA-256 of the text.
  std::string digest() const;
};

// Whether two snapshots hold the same text.
bool same_text(const Snapshot& a, const Snapshot& b);

struct History {
  std::vector<Snapshot> snapshots;
  std::size_t position = 0;
};

// How much history an artboard keeps: at most `snapshots` steps; older
// steps go while the history costs more than `bytes`, except the last
// `kept_steps` steps, which go only beyond `hard_bytes`.
struct HistoryLimits {
  std::size_t snapshots = 200;
  std::size_t bytes = std::size_t{64} << 20;
  std::size_t kept_steps = 10;
  std::size_t hard_bytes = std::size_t{384} << 20;
};

// What the history costs beyond the live document's own text: every piece
// its steps hold (the ledger counts them, the live text included) and the
// lists of the steps.
std::size_t history_cost(const History& h, const PieceLedger& ledger, std::size_t live_text);

// Drops the oldest steps as the limits say; answers how many went.
std::size_t trim_history(History& h, const PieceLedger& ledger, std::size_t live_text,
                         const HistoryLimits& limits = {});

}  // namespace editor
