// Our inflate (namespace flate: zlib owns the name inflate) against zlib itself (natively): same bytes for whole streams,
// for truncated ones (zlib's sync-flush output) and up to zlib's first
// failure for damaged ones.
#include "zarvik-editor/io/inflate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zarvik-core/base/pcg32.h"

#ifndef __EMSCRIPTEN__
#include <zlib.h>

namespace {

// Draws from the caller's generator, so successive calls give different texts. Each pass adds 1 to
// 300 copies of one letter, up to 200 bytes repeated from earlier in the text, or 50 noise bytes.
std::string random_text(rng::Pcg32& gen, std::size_t n) {
  // Mixed runs and noise so every block kind and long matches appear.
  std::string s;
  while (s.size() < n) {
    const auto kind = gen.next_u32() % 3;
    // A draw of 1 while the text still has ten bytes or fewer ends in the noise branch, as there
    // is too little to copy from.
    if (kind == 0) s.append(1 + gen.next_u32() % 300, static_cast<char>('a' + gen.next_u32() % 4));
    else if (kind == 1 && s.size() > 10) s.append(s, gen.next_u32() % s.size(), 1 + gen.next_u32() % 200);
    else for (int i = 0; i < 50; ++i) s.push_back(static_cast<char>(gen.next_u32()));
  }
  // The last pass can overshoot by up to 299 bytes, so the text is cut to exactly n.
  s.resize(n);
  return s;
}

// The sign of window_bits picks the framing: 15 writes the zlib header and checksum, -15 a bare
// deflate stream.
std::string deflate_with(const std::string& in, int level, int strategy, int window_bits) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, strategy);
  // deflateBound covers the worst case for a single Z_FINISH call, so the one deflate below can
  // finish without a loop.
  std::string out(deflateBound(&z, in.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// zlib's output with sync flushes until it stops (end, error or no input).
std::string zlib_inflate(const std::string& in, bool raw) {
  z_stream z{};
  inflateInit2(&z, raw ? -15 : 15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char piece[16384];
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = sizeof piece;
    const int rc = inflate(&z, Z_SYNC_FLUSH);
    // Appended before rc is looked at, so bytes decoded ahead of an error still count.
    out.append(piece, sizeof piece - z.avail_out);
    // A full piece may leave output waiting inside zlib even with the input used up, so only spare
    // room together with no input ends the loop early.
    if (rc != Z_OK || (z.avail_out != 0 && z.avail_in == 0)) break;
  }
  inflateEnd(&z);
  return out;
}

TEST(inflate, matches_zlib_at_every_level_and_strategy) {
  auto gen = rng::Pcg32::from_seed(7);
  const std::vector<int> strategies{Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (int level = 0; level <= 9; ++level) {
    for (int strategy : strategies) {
      const std::string text = random_text(gen, 1 + gen.next_u32() % 70000);
      const std::string z = deflate_with(text, level, strategy, 15);
      // The cap of 268435456 bytes is far above the longest text of 70000, so it plays no part
      // here.
      const auto out = flate::zlib(z, 1u << 28);
      EXPECT_EQ(out.end, flate::End::Complete) << level << " " << strategy;
      EXPECT_TRUE(out.bytes == text) << level << " " << strategy;
      const auto raw = flate::raw(deflate_with(text, level, strategy, -15), 1u << 28);
      EXPECT_TRUE(raw.bytes == text) << level << " " << strategy;
    }
  }
}

TEST(inflate, truncated_streams_give_what_zlib_flushes) {
  auto gen = rng::Pcg32::from_seed(11);
  const std::string text = random_text(gen, 40000);
  for (int level : {0, 1, 6, 9}) {
    const std::string z = deflate_with(text, level, Z_DEFAULT_STRATEGY, -15);
    for (int i = 0; i < 40; ++i) {
      // The remainder is below z.size(), so the cut is always shorter than the whole stream and
      // may be empty.
      const std::string cut = z.substr(0, gen.next_u32() % z.size());
      EXPECT_TRUE(flate::raw(cut, 1u << 28).bytes == zlib_inflate(cut, true))
          << level << " at " << cut.size();
    }
  }
}

TEST(inflate, bit_flips_agree_up_to_zlibs_failure) {
  auto gen = rng::Pcg32::from_seed(13);
  const std::string text = random_text(gen, 30000);
  const std::string z = deflate_with(text, 6, Z_DEFAULT_STRATEGY, -15);
  for (int i = 0; i < 200; ++i) {
    std::string bad = z;
    bad[gen.next_u32() % bad.size()] ^= static_cast<char>(1u << (gen.next_u32() % 8));
    const std::string want = zlib_inflate(bad, true);
    const std::string got = flate::raw(bad, 1u << 28).bytes;
    // Ours may hand out more than zlib did before it gave up, so only zlib's bytes are compared,
    // as a prefix.
    ASSERT_GE(got.size(), want.size()) << i;
    EXPECT_TRUE(got.compare(0, want.size(), want) == 0) << i;
  }
}

TEST(inflate, stops_after_the_piece_that_crosses_the_cap) {
  const std::string zeros(1 << 20, '\0');
  const auto out = flate::zlib(deflate_with(zeros, 9, Z_DEFAULT_STRATEGY, 15), 100000);
  EXPECT_EQ(out.end, flate::End::Capped);
  // 100000 is not a multiple of seven, so the output is whole pieces and not cut to the cap
  // itself.
  EXPECT_EQ(out.bytes.size(), 7 * flate::kPiece);
}

TEST(inflate, refuses_bad_headers_and_preset_dictionaries) {
  // The two header bytes read as one big-endian number must divide by 31: 0x789c does, 0x789d
  // leaves 1.
  EXPECT_EQ(flate::zlib("\x78\x9d", 100).end, flate::End::Damaged);  // check bits
  // 0x78bb is 31 times 997, so the check bits pass and the dictionary bit 0x20 is what gets it
  // refused. The explicit length keeps the zero bytes in the string.
  EXPECT_EQ(flate::zlib(std::string("\x78\xbb\0\0", 4), 100).end, flate::End::Damaged);  // FDICT
  EXPECT_EQ(flate::zlib("", 100).end, flate::End::Truncated);
}

}  // namespace
#endif
