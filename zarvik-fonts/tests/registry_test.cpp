/*
 * Checks how a request for family, weight and italic ends in one font file. A family with
 * registered entries is served from those alone, the entry with the smallest face_distance wins,
 * its file is read, and the resulting face is cached. Registering a family again or evicting it
 * drops its cached faces, so the next request reads the file anew. Several tests depend on the
 * order of registering, resolving and changing a file on disk, since a cached face hides later
 * changes.
 */
#include "zarvik-fonts/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "font_files.h"

namespace zarvik_fonts {
namespace {

// The registry and the cache are process-wide: every test works on family
// names of its own.

TEST(FaceDistance, WeightGapPlusItalicPenalty) {
  struct Row {
    std::uint16_t weight;
    bool italic;
    std::uint16_t wanted;
    bool wanted_italic;
    std::uint32_t expected;
  };
  // The distance is the absolute weight gap plus 10000 when the italic flags differ: 400 upright
  // against a wanted 700 italic gives 300 + 10000 = 10300. The last row reaches 65535 + 10000 =
  // 75535, which no longer fits in 16 bits, so the sum has to be made in a wider type.
  const Row rows[] = {
      {400, false, 400, false, 0},         {300, false, 400, false, 100},    {500, false, 400, false, 100},
      {400, true, 400, false, 10000},      {400, true, 700, true, 300},      {400, false, 700, true, 10300},
      {0, false, 65535, false, 65535},     {65535, true, 0, false, 75535},
  };
  for (const Row& r : rows)
    EXPECT_EQ(face_distance(r.weight, r.italic, r.wanted, r.wanted_italic), r.expected)
        << r.weight << " " << r.italic << " vs " << r.wanted << " " << r.wanted_italic;
}

TEST(Registry, EntriesKeepOrderAndReplaceTheSameFace) {
  // A family that was never registered gives no value at all, not an empty list.
  EXPECT_FALSE(registered_entries("Reg Entries").has_value());
  register_font_file("Reg Entries", 300, false, "/a");
  register_font_file("Reg Entries", 500, false, "/b");
  register_font_file("Reg Entries", 300, true, "/c");
  // Same weight and italic flag as "/a", so that entry goes and "/d" joins at the end instead of
  // taking the first place. "/c" stays, because 300 italic counts as another face. The position
  // matters, since the order of entries settles ties in resolve_face.
  register_font_file("Reg Entries", 300, false, "/d");
  auto entries = registered_entries("Reg Entries");
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(*entries, (std::vector<RegisteredFont>{{"/b", 500, false}, {"/c", 300, true}, {"/d", 300, false}}));
  EXPECT_FALSE(registered_entries("reg entries").has_value());

  auto families = registered_families();
  EXPECT_NE(std::find(families.begin(), families.end(), "Reg Entries"), families.end());
}

TEST(ResolveFace, RegisteredFilesPickTheNearestFaceFirstOneWinningTies) {
  TempDir dir;
  const std::string light = dir.copy("DejaVuSans-ExtraLight.ttf", "light.ttf");
  const std::string bold = dir.copy("DejaVuSans-Bold.ttf", "bold.ttf");
  // Both entries are 100 away from the wanted 400, so the order of registration decides. The
  // weights given here differ from those the files carry inside, and it is the given ones that
  // count.
  register_font_file("Reg Ties", 300, false, light);
  register_font_file("Reg Ties", 500, false, bold);

  auto face = resolve_face("Reg Ties", 400, false);
  ASSERT_TRUE(face) << face.message();
  EXPECT_EQ((*face)->bytes, file_bytes(light));
  EXPECT_EQ((*face)->face_index, 0u);

  // Registering the 300 file again moves it behind the 500 file.
  register_font_file("Reg Ties", 300, false, light);
  face = resolve_face("Reg Ties", 400, false);
  ASSERT_TRUE(face) << face.message();
  EXPECT_EQ((*face)->bytes, file_bytes(bold));
}

TEST(ResolveFace, ItalicMismatchCostsMoreThanAnyWeightGap) {
  TempDir dir;
  const std::string upright = dir.copy("DejaVuSans.ttf", "upright.ttf");
  const std::string italic = dir.copy("DejaVuSans-Oblique.ttf", "italic.ttf");
  register_font_file("Reg Italic", 400, false, upright);
  register_font_file("Reg Italic", 400, true, italic);
  struct Row {
    std::uint16_t weight;
    bool italic;
    std::string expected;
  };
  // Both files are registered at 400, so the weight gap is the same for either and the italic flag
  // decides. For 700 italic the italic file scores 300 and the upright one 10300; for 65535
  // upright it is 65135 against 75135.
  for (const Row& r : {Row{700, true, italic}, Row{100, false, upright}, Row{400, true, italic}, Row{65535, false, upright}}) {
    auto face = resolve_face("Reg Italic", r.weight, r.italic);
    ASSERT_TRUE(face) << face.message();
    EXPECT_EQ((*face)->bytes, file_bytes(r.expected)) << r.weight << " " << r.italic;
  }
}

TEST(ResolveFace, RegisteredFamilyNeverFallsBackToInstalledFaces) {
  // Installed, but the registered italic file wins even for an upright request.
  TempDir dir;
  const std::string italic = dir.copy("DejaVuSerif-Italic.ttf", "serif-italic.ttf");
  register_font_file("DejaVu Sans Mono", 400, true, italic);
  auto face = resolve_face("DejaVu Sans Mono", 400, false);
  ASSERT_TRUE(face) << face.message();
  EXPECT_EQ((*face)->bytes, file_bytes(italic));
}

TEST(ResolveFace, DeletedRegisteredFileIsReportedNotSkipped) {
  TempDir dir;
  // Cached from the installed faces first: registration must evict it.
  auto installed = resolve_face("DejaVu Serif", 400, false);
  ASSERT_TRUE(installed) << installed.message();
  EXPECT_EQ((*installed)->bytes, dejavu("DejaVuSerif.ttf"));

  const std::string kept = dir.copy("DejaVuSans-Bold.ttf", "kept.ttf");
  const std::string gone = dir.copy("DejaVuSans.ttf", "gone.ttf");
  register_font_file("DejaVu Serif", 700, false, kept);
  register_font_file("DejaVu Serif", 400, false, gone);
  // Removed only after registration, so the entry still exists and is still the nearest for 400
  // (distance 0, against 300 for the kept file). The choice is made before the file is read, and a
  // failed read ends the request: neither the bold file nor the installed face stands in.
  std::filesystem::remove(gone);

  auto face = resolve_face("DejaVu Serif", 400, false);
  ASSERT_FALSE(face);
  EXPECT_EQ(face.message(), "failed to read font 'DejaVu Serif': No such file or directory (os error 2)");
  auto bytes = face_bytes("DejaVu Serif", 400, false);
  ASSERT_FALSE(bytes);
  // face_bytes hands on the error of the resolution unchanged, so callers of either function see
  // the same text.
  EXPECT_EQ(bytes.message(), face.message());
  // The family's other file still serves its own weight.
  auto bold = resolve_face("DejaVu Serif", 700, false);
  ASSERT_TRUE(bold) << bold.message();
  EXPECT_EQ((*bold)->bytes, file_bytes(kept));
}

TEST(ResolveFace, CacheSharesOneFaceUntilTheFamilyIsRegisteredAgain) {
  TempDir dir;
  const std::string first = dir.copy("DejaVuSans.ttf", "first.ttf");
  const std::string second = dir.copy("DejaVuSerif.ttf", "second.ttf");
  register_font_file("Reg Evict", 400, false, first);
  register_font_file("Reg Evict Other", 400, false, first);

  // These results are held until the end of the test. As the old faces stay alive, a newly loaded
  // one cannot land at the same address, which is what makes the pointer comparisons below
  // meaningful.
  auto a = resolve_face("Reg Evict", 400, false);
  auto b = resolve_face("Reg Evict", 400, false);
  auto italic = resolve_face("Reg Evict", 400, true);
  auto other = resolve_face("Reg Evict Other", 400, false);
  ASSERT_TRUE(a && b && italic && other);
  EXPECT_EQ(a->get(), b->get());  // a cache hit reads no file

  // Overwriting the file is not noticed while the face is cached...
  std::filesystem::copy_file(second, first, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ((*resolve_face("Reg Evict", 400, false))->bytes, dejavu("DejaVuSans.ttf"));

  // ...but registering the family drops every face of it, and only of it.
  register_font_file("Reg Evict", 900, false, second);
  // The 900 entry does not replace the 400 one, which stays nearest for this request (gap 0
  // against 500). The serif bytes therefore come from reading the overwritten first file again,
  // not from the newly registered path.
  auto after = resolve_face("Reg Evict", 400, false);
  auto italic_after = resolve_face("Reg Evict", 400, true);
  ASSERT_TRUE(after && italic_after);
  EXPECT_NE(after->get(), a->get());
  EXPECT_EQ((*after)->bytes, dejavu("DejaVuSerif.ttf"));
  EXPECT_NE(italic_after->get(), italic->get());
  EXPECT_EQ(resolve_face("Reg Evict Other", 400, false)->get(), other->get());

  // Eviction leaves the registered entries alone: the request still succeeds, but with a freshly
  // loaded face.
  evict_family("Reg Evict");
  EXPECT_NE(resolve_face("Reg Evict", 400, false)->get(), after->get());
}

TEST(ResolveFace, FamilyNamesAreCaseSensitive) {
  TempDir dir;
  register_font_file("Reg Case Family", 400, false, dir.copy("DejaVuSans.ttf", "case.ttf"));
  EXPECT_TRUE(resolve_face("Reg Case Family", 400, false));
  auto other = resolve_face("reg case family", 400, false);
  ASSERT_FALSE(other);
  // rfind with position 0 tests for a prefix; the reason after the colon is left open here.
  EXPECT_EQ(other.message().rfind("font family 'reg case family' not found: ", 0), 0u) << other.message();
}

TEST(ResolveFace, FaceBytesIsACopyOfTheWholeFile) {
  TempDir dir;
  const std::string path = dir.copy("DejaVuSansMono-Bold.ttf", "mono.ttf");
  register_font_file("Reg Bytes", 700, false, path);
  // The family has only a 700 entry, yet a request for 400 succeeds: the nearest face is served
  // however far off it is. The byte flipped below must change only the caller's copy, not the face
  // that later requests share.
  auto bytes = face_bytes("Reg Bytes", 400, false);
  ASSERT_TRUE(bytes) << bytes.message();
  EXPECT_EQ(*bytes, file_bytes(path));
  (*bytes)[0] ^= 0xFF;
  EXPECT_EQ((*resolve_face("Reg Bytes", 400, false))->bytes, file_bytes(path));
}

TEST(ResolveFace, ConcurrentResolutionAndRegistrationAgree) {
  TempDir dir;
  const std::string sans = dir.copy("DejaVuSans.ttf", "sans.ttf");
  const std::string serif = dir.copy("DejaVuSerif.ttf", "serif.ttf");
  // Registered before any thread starts, so the family has an entry from the first request on.
  // Replacing that entry must never let a reader see the family as empty, or a resolution would
  // fail and be counted.
  register_font_file("Reg Threads", 400, false, sans);
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      // Weight and italic both follow from i, so the six threads ask for the same 40 combinations,
      // 300 italic, 301 upright and so on up to 339. That makes them meet on the same cache keys
      // while thread 0 keeps swapping the file between sans and serif.
      for (int i = 0; i < 40; ++i) {
        if (t == 0) register_font_file("Reg Threads", 400, false, i % 2 ? serif : sans);
        if (!resolve_face("Reg Threads", static_cast<std::uint16_t>(300 + i), i % 2 == 0)) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  // The last registration holds the serif file; nothing older stays cached.
  register_font_file("Reg Threads", 400, false, serif);
  // The threads asked for weights 300 to 339 only, so this request for 400 also checks that the
  // entry itself now names the serif file.
  EXPECT_EQ((*resolve_face("Reg Threads", 400, false))->bytes, file_bytes(serif));
}

}  // namespace
}  // namespace zarvik_fonts
