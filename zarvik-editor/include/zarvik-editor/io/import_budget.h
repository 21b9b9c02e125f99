#pragma once
// What one import may hold, make and do. The engine that imports has one heap
// and an allocation failure ends it, so readers count what they keep alive
// while reading (decoded stream bytes, tokens and object trees, PostScript
// values, points), what the artwork they paint will cost as a document, and
// the work that keeps no memory (loop rounds, values moved, bytes scanned
// again by form copies), and stop reading, as at their caps, once any of
// them is spent.
#include <cstddef>
#include <cstdint>

namespace imports {

// What a reader keeps, in bytes, while it reads.
inline constexpr std::size_t kImportHeldBytes = std::size_t{128} << 20;
// What the painted artwork may cost once it is a document: a page of 100,000
// filled squares fits, and the page's engine can still hold what any file
// brings in (about 150,000 objects at most).
inline constexpr std::size_t kImportArtworkBytes = std::size_t{432} << 20;
// Units of work: one per operator or loop round, one per value moved or
// copied, one per kBytesPerStep bytes scanned or copied.
inline constexpr std::uint64_t kImportSteps = 60'000'000;
inline constexpr std::size_t kBytesPerStep = 4;

// What a painted path (or a DXF shape) and each of its elements cost once
// they are an object of the document, as measured in the engine: the object
// and its layer, the anchors, the copy and text the history keeps of it,
// and the compact project text an import hands back.
inline constexpr std::size_t kPaintedPathBytes = 2560;
inline constexpr std::size_t kPathElemBytes = 320;
// What a shape that is given a layer of its own (as every DXF shape is)
// costs beyond that: the layer, its name and its text in the history and the
// project text, and its row of the page's layer list.
inline constexpr std::size_t kOwnLayerBytes = 1024;

// What an import that succeeded tells about itself.
struct Imported {
  // Something was left unread: the import's budget ran out, or a reader's cap
  // ended or coarsened part of the file.
  bool partial = false;
};

struct ImportBudget {
  std::size_t limit = kImportHeldBytes;
  std::size_t used = 0;
  std::size_t artwork_limit = kImportArtworkBytes;
  std::size_t artwork = 0;
  std::uint64_t step_limit = kImportSteps;
  std::uint64_t steps = 0;
  bool spent = false;  // once set, the reader winds down
  // Set when anything was left unread: the budget was spent or a reader's
  // own cap (tokens, operators, points) ended or coarsened part of the file.
  bool partial = false;

  std::size_t left() const { return used < limit ? limit - used : 0; }
  // False (and spent) when `n` more bytes do not fit.
  bool take(std::size_t n) {
    if (n > left()) {
      stop();
      return false;
    }
    used += n;
    return true;
  }
  // Counts `n` bytes already made; spends the budget when they went past it.
  void charge(std::size_t n) {
    used += n;
    if (used > limit) stop();
  }
  void give(std::size_t n) { used = n < used ? used - n : 0; }
  // A path of `elements` elements (or dash entries) painted, in a layer of
  // its own or not: false (and spent) when the document it makes would not
  // fit.
  bool paint(std::size_t elements, bool own_layer = false) {
    const std::size_t n = kPaintedPathBytes + elements * kPathElemBytes + (own_layer ? kOwnLayerBytes : 0);
    if (artwork > artwork_limit || n > artwork_limit - artwork) {
      stop();
      return false;
    }
    artwork += n;
    return true;
  }
  // False (and spent) once the work is done.
  bool step(std::uint64_t n = 1) {
    steps += n;
    if (steps <= step_limit) return true;
    stop();
    return false;
  }
  bool scanned(std::size_t bytes) { return step(bytes / kBytesPerStep + 1); }
  void stop() { spent = partial = true; }
};

}  // namespace imports
