#include "zarvik-editor/editor/history.h"

#include <algorithm>

#include "zarvik-core/base/sha256.h"

namespace editor {

Piece::Piece(std::string text, std::shared_ptr<PieceLedger> ledger)
    : held_(std::move(text)), size_(held_.size()), ledger_(std::move(ledger)) {
  counted_ = held_bytes();
  if (ledger_) ledger_->bytes += counted_;
}

Piece::Piece(SharedText source, std::size_t at, std::size_t size, std::shared_ptr<PieceLedger> ledger)
    : source_(std::move(source)), at_(at), size_(size), ledger_(std::move(ledger)) {
  counted_ = held_bytes();
  if (ledger_) ledger_->bytes += counted_;
}

Piece::~Piece() {
  if (ledger_) ledger_->bytes -= std::min(ledger_->bytes, counted_);
}

void Piece::append_to(std::string& out) const {
  if (!base_) {
    out += *whole();
    return;
  }
  const std::string newer = base_->text();
  out.append(newer, 0, prefix_);
  out += held_;
  out.append(newer, newer.size() - suffix_, suffix_);
}

std::string Piece::text() const {
  if (!base_) return std::string(*whole());
  std::string out;
  out.reserve(size_);
  append_to(out);
  return out;
}

void Piece::keep_as_change_of(const std::shared_ptr<Piece>& newer) {
  if (base_ || !newer || newer.get() == this || !newer->whole()) return;
  const std::string_view now = *newer->whole();
  const std::string_view old = *whole();
  const std::size_t most = std::min(old.size(), now.size());
  std::size_t prefix = 0;
  while (prefix < most && old[prefix] == now[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < most - prefix && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;
  const std::size_t middle = old.size() - prefix - suffix;
  // Small texts and large changes stay whole: the difference would save little.
  if (middle + sizeof(Piece) >= old.size() / 2) return;
  std::string changed(old.substr(prefix, middle));
  held_ = std::move(changed);
  held_.shrink_to_fit();
  source_.reset();
  base_ = newer;
  prefix_ = prefix;
  suffix_ = suffix;
  const std::size_t now_counted = held_bytes();
  if (ledger_) ledger_->bytes = ledger_->bytes - std::min(ledger_->bytes, counted_) + now_counted;
  counted_ = now_counted;
}

std::string Snapshot::text() const {
  std::string out;
  out.reserve(size);
  for (const auto& p : pieces) p->append_to(out);
  return out;
}

std::string Snapshot::digest() const {
  sha256::Hasher h;
  for (const auto& p : pieces) {
    if (const auto whole = p->whole()) {
      h.update(*whole);
    } else {
      h.update(p->text());
    }
  }
  return sha256::to_hex(h.finish());
}

namespace {

// Reads a snapshot's text piece by piece, in spans of whole text.
class SpanReader {
 public:
  explicit SpanReader(const Snapshot& s) : s_(s) {}
  // The next span of at least one byte; empty at the end.
  std::string_view next() {
    while (at_ < s_.pieces.size()) {
      const Piece& p = *s_.pieces[at_++];
      if (const auto whole = p.whole()) {
        if (!whole->empty()) return *whole;
        continue;
      }
      rebuilt_ = p.text();
      if (!rebuilt_.empty()) return rebuilt_;
    }
    return {};
  }
  // The piece the next span starts at; none at the end.
  const Piece* upcoming() const { return at_ < s_.pieces.size() ? s_.pieces[at_].get() : nullptr; }
  void skip() { ++at_; }

 private:
  const Snapshot& s_;
  std::size_t at_ = 0;
  std::string rebuilt_;
};

}  // namespace

bool same_text(const Snapshot& a, const Snapshot& b) {
  if (a.size != b.size) return false;
  SpanReader ra(a), rb(b);
  std::string_view x, y;
  for (;;) {
    // Where both texts stand at the start of one shared piece, so far equal,
    // that piece's bytes are the same in both.
    if (x.empty() && y.empty())
      while (ra.upcoming() && ra.upcoming() == rb.upcoming()) {
        ra.skip();
        rb.skip();
      }
    if (x.empty()) x = ra.next();
    if (y.empty()) y = rb.next();
    if (x.empty() || y.empty()) return x.empty() && y.empty();
    const std::size_t n = std::min(x.size(), y.size());
    if (x.substr(0, n) != y.substr(0, n)) return false;
    x.remove_prefix(n);
    y.remove_prefix(n);
  }
}

std::size_t history_cost(const History& h, const PieceLedger& ledger, std::size_t live_text) {
  std::size_t lists = 0;
  for (const auto& s : h.snapshots) lists += s.pieces.capacity() * sizeof(PieceRef);
  const std::size_t pieces = ledger.bytes > live_text ? ledger.bytes - live_text : 0;
  return pieces + lists;
}

std::size_t trim_history(History& h, const PieceLedger& ledger, std::size_t live_text,
                         const HistoryLimits& limits) {
  std::size_t dropped = 0;
  for (;;) {
    const std::size_t kept = h.snapshots.size() - dropped;
    if (kept <= 1) break;
    const bool too_many = kept > limits.snapshots;
    // Dropped steps hold nothing any more, so the cost is the kept steps'.
    const std::size_t cost = too_many ? 0 : history_cost(h, ledger, live_text);
    const bool over = cost > limits.bytes && kept > limits.kept_steps + 1;
    const bool far_over = cost > limits.hard_bytes;
    if (!too_many && !over && !far_over) break;
    // The step's pieces that no later step shares go with it now.
    h.snapshots[dropped] = {};
    ++dropped;
  }
  if (dropped) {
    h.snapshots.erase(h.snapshots.begin(), h.snapshots.begin() + static_cast<std::ptrdiff_t>(dropped));
    h.position = h.position >= dropped ? h.position - dropped : 0;
  }
  return dropped;
}

}  // namespace editor
