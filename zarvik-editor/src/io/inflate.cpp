/*
 * Decompresses deflate data, bare through raw or behind a zlib header through zlib, up to a size
 * cap. Inflater::run goes block by block: stored bytes are copied, while fixed and dynamic blocks
 * first get their Huffman tables from build and then share the loop in codes. All of them pull
 * bits from one Reader and append to one buffer, where matches also look back. What was decoded
 * before a cut, damage or the cap is still returned, with the reason in end.
 */
#include "zarvik-editor/io/inflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace flate {
namespace {

constexpr int kMaxBits = 15;
// Codes of up to 10 bits resolve in one lookup in a table of 1024 entries; longer ones take the
// bit-by-bit path in decode.
constexpr int kFastBits = 10;

// Canonical Huffman code: a direct table for codes up to kFastBits long
// (indexed by the bit-reversed next bits), the counts and sorted symbols for
// the longer ones.
struct Huffman {
  // entry: symbol << 4 | length; length 0 means "longer code or invalid".
  std::array<std::uint16_t, 1u << kFastBits> fast{};
  // count[n] is the number of codes with n bits; count[0] counts the symbols without a code.
  std::array<std::uint16_t, kMaxBits + 1> count{};
  // Sorted by code length, then by symbol value, which is the order in which canonical codes are
  // assigned.
  std::array<std::uint16_t, 320> symbol{};
  bool empty = true;
};

// False when the lengths over-subscribe the code or leave it incomplete, as
// zlib judges it: an empty code is allowed, an incomplete one only when its
// longest code has one bit and it is not the code-length code.
bool build(Huffman& h, const std::uint8_t* lengths, int n, bool code_lengths = false) {
  h.count.fill(0);
  h.fast.fill(0);
  for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
  h.empty = h.count[0] == n;
  // left is the number of codes still free at the current length. Lengths 1, 2, 2 go 1, then 0,
  // and are complete; lengths 1, 1, 1 reach -1, more codes than one bit can hold.
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    left <<= 1;
    left -= h.count[len];
    if (left < 0) return false;
  }
  std::array<std::uint16_t, kMaxBits + 2> offs{};
  // offs[len] is where the symbols of that length begin in the sorted list.
  for (int len = 1; len < kMaxBits; ++len) offs[len + 1] = offs[len] + h.count[len];
  for (int s = 0; s < n; ++s)
    if (lengths[s] != 0) h.symbol[offs[lengths[s]]++] = static_cast<std::uint16_t>(s);
  // Fast table: walk codes in canonical order.
  unsigned code = 0;
  int index = 0;
  for (int len = 1; len <= kFastBits; ++len) {
    for (int i = 0; i < h.count[len]; ++i, ++code) {
      unsigned rev = 0;
      // Codes are defined from their highest bit, but the reader yields the stream's first bit
      // lowest, so the index is reversed: code 110 is stored at 011, which is 3.
      for (int b = 0; b < len; ++b) rev |= ((code >> b) & 1u) << (len - 1 - b);
      const std::uint16_t entry = static_cast<std::uint16_t>(h.symbol[index + i] << 4 | len);
      // The bits above the code belong to whatever follows, so every index with the same low bits
      // gets the entry: 3, 11, 19 and so on for three bits.
      for (unsigned fill = rev; fill < (1u << kFastBits); fill += 1u << len) h.fast[fill] = entry;
    }
    index += h.count[len];
    code <<= 1;
  }
  int longest = 0;
  for (int len = 1; len <= kMaxBits; ++len)
    if (h.count[len] != 0) longest = len;
  if (h.empty) return true;
  return !(left > 0 && (code_lengths || longest != 1));
}

// Bit buffer over the input, lowest bit first. Bits above have are zero, which lets decode look at
// more bits than are left.
struct Reader {
  const std::uint8_t* p;
  const std::uint8_t* end;
  std::uint64_t bits = 0;
  int have = 0;  // real bits in `bits`

  void refill() {
    // A byte is added only while at least 8 bits are free, so nothing is shifted out at the top.
    while (have <= 56 && p < end) {
      bits |= static_cast<std::uint64_t>(*p++) << have;
      have += 8;
    }
  }
  // False when the input ends first.
  bool need(int n) {
    if (have < n) refill();
    return have >= n;
  }
  // The caller must have made sure of n bits with need or a test of have, as take does not check.
  // Zero bits give 0.
  unsigned take(int n) {
    const unsigned v = static_cast<unsigned>(bits & ((1ull << n) - 1));
    bits >>= n;
    have -= n;
    return v;
  }
};

enum class Step { Ok, Truncated, Damaged };

// -1 truncated, -2 invalid code.
int decode(Reader& r, const Huffman& h) {
  // Afterwards there are more than 56 bits unless the input has ended, so too few bits for a code
  // means that the data was cut.
  r.refill();
  const std::uint16_t entry = h.fast[r.bits & ((1u << kFastBits) - 1)];
  const int len = entry & 15;
  if (len != 0) {
    // Near the end the lookup may match on the zeros past the data; the length then exceeds the
    // bits that exist.
    if (len > r.have) return -1;
    r.take(len);
    return entry >> 4;
  }
  // Slow path: bit by bit past the table.
  int code = 0, first = 0, index = 0;
  for (int l = 1; l <= kMaxBits; ++l) {
    if (l > r.have) return -1;
    code |= static_cast<int>((r.bits >> (l - 1)) & 1u);
    const int count = h.count[l];
    // first is the lowest code of this length and index the place of its symbol. With lengths 1,
    // 2, 2 and bits 1, 1 the first round fails, then code = 3, first = 2 and index = 1 pick
    // symbol[2].
    if (code - count < first) {
      r.take(l);
      return h.symbol[index + (code - first)];
    }
    index += count;
    first += count;
    first <<= 1;
    code <<= 1;
  }
  return -2;
}

// A length is its base plus the value of the extra bits read after the symbol: symbol 266 is entry
// 9, base 13 with one extra bit, so 13 or 14. The distance tables work the same way.
constexpr std::array<std::uint16_t, 29> kLenBase{3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLenExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase{1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                                  193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                                                  6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
 public:
  // The cap is raised to the next multiple of kPiece above it, and a cap that is already a
  // multiple goes up one whole piece.
  Inflater(std::string_view in, std::size_t cap)
      : r_{reinterpret_cast<const std::uint8_t*>(in.data()),
           reinterpret_cast<const std::uint8_t*>(in.data()) + in.size()},
        limit_((cap / kPiece + 1) * kPiece) {}

  Output run() {
    Output out;
    out.end = blocks();
    if (capped_) out.end = End::Capped;
    // Removes the spare room, and also the tail of a match that ran past the limit.
    buf_.resize(std::min(len_, limit_));
    out.bytes = std::move(buf_);
    return out;
  }

 private:
  End blocks() {
    for (;;) {
      if (!r_.need(3)) return End::Truncated;
      const bool last = r_.take(1) != 0;
      const unsigned type = r_.take(2);
      // Block type 3 does not exist and keeps this value.
      Step s = Step::Damaged;
      if (type == 0) s = stored();
      else if (type == 1) s = fixed();
      else if (type == 2) s = dynamic();
      // Tested before the step, because the block readers return Ok when they stop at the limit.
      if (capped_) return End::Capped;
      if (s == Step::Truncated) return End::Truncated;
      if (s == Step::Damaged) return End::Damaged;
      if (last) return End::Complete;
    }
  }

  // Room for n more bytes at len_; the buffer grows by doubling, never
  // from a count the input declares.
  char* ensure(std::size_t n) {
    if (len_ + n > buf_.size()) {
      const std::size_t grown = std::max({buf_.size() * 2, len_ + n, std::size_t{65536}});
      // A match starts below the limit and is at most 258 bytes long, so 512 spare bytes are
      // enough for it.
      const std::size_t target = std::min(grown, std::max(limit_ + 512, len_ + n));  // never far past the cap
      reserve_exactly(buf_, target);
      buf_.resize(target);
    }
    return buf_.data() + len_;
  }

  bool room() {
    if (len_ < limit_) return true;
    capped_ = true;
    return false;
  }

  Step stored() {
    // Stored data begins on a byte boundary. The buffer is filled by whole bytes, so have modulo 8
    // is what is left of the current one.
    r_.take(r_.have & 7);
    if (!r_.need(32)) return Step::Truncated;
    const unsigned len = r_.take(16);
    const unsigned nlen = r_.take(16);
    // The second count is the complement of the first: 5 must be followed by 65530.
    if ((len ^ 0xffffu) != nlen) return Step::Damaged;
    std::size_t left = len;
    // Whole bytes still in the bit buffer come first.
    while (left > 0 && r_.have >= 8) {
      if (!room()) return Step::Ok;
      *ensure(1) = static_cast<char>(r_.take(8));
      ++len_;
      --left;
    }
    while (left > 0) {
      if (r_.p == r_.end) return Step::Truncated;
      if (!room()) return Step::Ok;
      std::size_t n = std::min<std::size_t>({left, static_cast<std::size_t>(r_.end - r_.p),
                                             limit_ - len_});
      // The bit buffer is empty by now, since it held whole bytes only, so copying straight from
      // the input skips nothing.
      std::memcpy(ensure(n), r_.p, n);
      len_ += n;
      r_.p += n;
      left -= n;
    }
    return Step::Ok;
  }

  Step fixed() {
    // The fixed tables are the same for all blocks, so they are built on first use and kept.
    if (!fixed_built_) {
      std::array<std::uint8_t, 320> lengths{};
      for (int i = 0; i < 144; ++i) lengths[i] = 8;
      for (int i = 144; i < 256; ++i) lengths[i] = 9;
      for (int i = 256; i < 280; ++i) lengths[i] = 7;
      for (int i = 280; i < 288; ++i) lengths[i] = 8;
      build(fixed_lit_, lengths.data(), 288);
      std::array<std::uint8_t, 30> d{};
      d.fill(5);
      build(fixed_dist_, d.data(), 30);
      fixed_built_ = true;
    }
    return codes(fixed_lit_, fixed_dist_);
  }

  Step dynamic() {
    if (!r_.need(14)) return Step::Truncated;
    const int nlen = static_cast<int>(r_.take(5)) + 257;
    const int ndist = static_cast<int>(r_.take(5)) + 1;
    const int ncode = static_cast<int>(r_.take(4)) + 4;
    if (nlen > 286 || ndist > 30) return Step::Damaged;
    static constexpr std::array<std::uint8_t, 19> order{16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                        11, 4, 12, 3, 13, 2, 14, 1, 15};
    // Lengths the block does not send stay 0, which means the symbol has no code.
    std::array<std::uint8_t, 320> lengths{};
    for (int i = 0; i < ncode; ++i) {
      if (!r_.need(3)) return Step::Truncated;
      lengths[order[i]] = static_cast<std::uint8_t>(r_.take(3));
    }
    Huffman lencode;
    if (!build(lencode, lengths.data(), 19, true)) return Step::Damaged;
    std::array<std::uint8_t, 320> all{};
    int index = 0;
    // Literal and distance lengths form one sequence, so a repeat may run from the first set into
    // the second. They are split only when the tables are built.
    while (index < nlen + ndist) {
      const int sym = decode(r_, lencode);
      if (sym == -1) return Step::Truncated;
      if (sym < 0) return Step::Damaged;
      if (sym < 16) {
        all[index++] = static_cast<std::uint8_t>(sym);
        continue;
      }
      std::uint8_t value = 0;
      int repeat = 0;
      if (sym == 16) {
        // Symbol 16 repeats the previous length, so it cannot come first.
        if (index == 0) return Step::Damaged;
        value = all[index - 1];
        if (!r_.need(2)) return Step::Truncated;
        repeat = 3 + static_cast<int>(r_.take(2));
      } else if (sym == 17) {
        if (!r_.need(3)) return Step::Truncated;
        repeat = 3 + static_cast<int>(r_.take(3));
      } else {
        if (!r_.need(7)) return Step::Truncated;
        repeat = 11 + static_cast<int>(r_.take(7));
      }
      if (index + repeat > nlen + ndist) return Step::Damaged;
      while (repeat-- > 0) all[index++] = value;
    }
    // Symbol 256 ends a block; without a code for it the block could never finish properly.
    if (all[256] == 0) return Step::Damaged;
    Huffman lit, dist;
    if (!build(lit, all.data(), nlen)) return Step::Damaged;
    if (!build(dist, all.data() + nlen, ndist)) return Step::Damaged;
    return codes(lit, dist);
  }

  Step codes(const Huffman& lit, const Huffman& dist) {
    for (;;) {
      const int sym = decode(r_, lit);
      if (sym == -1) return Step::Truncated;
      if (sym < 0) return Step::Damaged;
      if (sym < 256) {
        if (!room()) return Step::Ok;
        *ensure(1) = static_cast<char>(sym);
        ++len_;
        continue;
      }
      if (sym == 256) return Step::Ok;
      const int li = sym - 257;
      // The fixed code also has symbols 286 and 287, which stand for no length and would index
      // past the tables.
      if (li >= 29) return Step::Damaged;
      // The whole length-distance pair must be there, as zlib wants it.
      Reader save = r_;
      if (!r_.need(kLenExtra[li])) return Step::Truncated;
      const std::size_t len = kLenBase[li] + r_.take(kLenExtra[li]);
      const int ds = decode(r_, dist);
      if (ds == -1) { r_ = save; return Step::Truncated; }
      if (ds < 0 || ds >= 30) return Step::Damaged;
      if (!r_.need(kDistExtra[ds])) { r_ = save; return Step::Truncated; }
      const std::size_t d = kDistBase[ds] + r_.take(kDistExtra[ds]);
      // A match may not reach back before the first byte of output.
      if (d > len_) return Step::Damaged;
      if (!room()) return Step::Ok;
      char* to = ensure(len);
      // Taken after ensure, which may have moved the buffer.
      const char* from = to - d;
      // When the distance is shorter than the length, the copy reads bytes it has just written and
      // has to go one by one: distance 1 and length 5 repeat the last byte five times.
      if (d >= len) std::memcpy(to, from, len);
      else for (std::size_t i = 0; i < len; ++i) to[i] = from[i];
      len_ += len;
    }
  }

  Reader r_;
  std::size_t limit_;
  std::string buf_;  // bytes past len_ are spare room
  std::size_t len_ = 0;
  bool capped_ = false;
  bool fixed_built_ = false;
  Huffman fixed_lit_, fixed_dist_;
};

}  // namespace

// Raises the capacity to n without the extra room a growing string may take, keeping the content.
// Does nothing when the capacity is already enough.
void reserve_exactly(std::string& s, std::size_t n) {
  if (n <= s.capacity()) return;
  // An empty string asked for more than twice its small capacity gets just that.
  std::string next;
  next.reserve(std::max(n, s.size()));
  next.append(s);
  s.swap(next);
}

Output raw(std::string_view in, std::size_t cap) { return Inflater(in, cap).run(); }

Output zlib(std::string_view in, std::size_t cap) {
  if (in.size() < 2) return Output{{}, End::Truncated};
  const auto cmf = static_cast<std::uint8_t>(in[0]);
  const auto flg = static_cast<std::uint8_t>(in[1]);
  // Requires the deflate method, a window size of at most 7, a header divisible by 31 and no
  // preset dictionary. 78 9C passes: it is 30876, or 31 times 996.
  if ((cmf & 15) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20) != 0)
    return Output{{}, End::Damaged};
  return Inflater(in.substr(2), cap).run();
}

}  // namespace flate
