// Cost of a text outline as the front end asks for it: a warm short line, a
// warm block of lines, a first outline from a CJK collection, the family
// listing over every installed face, and the outlines of a font of heavy
// letters: the largest answer allowed and a damaged font's refusal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "../../zarvik-fonts/tests/heavy_font.h"

#include "zarvik-fonts/layout.h"
#include "zarvik-fonts/listing.h"
#include "zarvik-fonts/registry.h"

namespace {

zarvik_fonts::TextReq request(std::string text, std::string family = "DejaVu Sans") {
  zarvik_fonts::TextReq r;
  r.text = std::move(text);
  r.family = std::move(family);
  r.size = 72;
  return r;
}

std::string latin(std::size_t n) {
  const std::string sample = "The quick brown fox jumps over the lazy dog. ";
  std::string out;
  while (out.size() < n) out += sample;
  out.resize(n);
  return out;
}

void run_outline(benchmark::State& state, const zarvik_fonts::TextReq& req) {
  if (!zarvik_fonts::text_outline(req, std::nullopt, std::nullopt)) state.SkipWithError("font not installed");
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto d = zarvik_fonts::text_outline(req, std::nullopt, std::nullopt);
    bytes = d ? d->size() : 0;
    benchmark::DoNotOptimize(d);
  }
  state.counters["path_bytes"] = double(bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(req.text.size()));
}

void OutlineWarm100Chars(benchmark::State& state) { run_outline(state, request(latin(100))); }
BENCHMARK(OutlineWarm100Chars)->Unit(benchmark::kMicrosecond);

void OutlineWarm2000CharsIn20Lines(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += latin(99) + (i < 19 ? "\n" : "");
  run_outline(state, request(text));
}
BENCHMARK(OutlineWarm2000CharsIn20Lines)->Unit(benchmark::kMillisecond);

// Cold: the face is evicted before every outline, so it is found, read and
// opened for shaping anew.
void OutlineColdCjkCollection(benchmark::State& state) {
  const auto req = request("\xE6\x96\x87\xE5\xAD\x97\xE6\xB5\x8B\xE8\xAF\x95", "WenQuanYi Zen Hei");
  if (!zarvik_fonts::resolve_face(req.family, 400, false)) state.SkipWithError("WenQuanYi Zen Hei is not installed");
  for (auto _ : state) {
    zarvik_fonts::evict_family(req.family);
    benchmark::DoNotOptimize(zarvik_fonts::text_outline(req, std::nullopt, std::nullopt));
  }
}
BENCHMARK(OutlineColdCjkCollection)->Unit(benchmark::kMillisecond);

void ListFamilies(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zarvik_fonts::list_families());
}
BENCHMARK(ListFamilies)->Unit(benchmark::kMillisecond);

// The built fonts' files, removed when the run ends.
struct BuiltFiles {
  std::vector<std::string> paths;
  ~BuiltFiles() {
    for (const auto& p : paths) std::remove(p.c_str());
  }
};

// A built font of `triangles` triangles a letter, registered once per size.
std::string heavy_family(std::uint16_t triangles) {
  static BuiltFiles built;
  const std::string family = "Bench Heavy " + std::to_string(triangles);
  if (zarvik_fonts::registered_entries(family)) return family;
  const std::string path = "/tmp/kv-bench-heavy-" + std::to_string(getpid()) + "-" + std::to_string(triangles) + ".ttf";
  const auto bytes = heavy_font::font_of_triangles(triangles);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  built.paths.push_back(path);
  zarvik_fonts::register_font_file(family, 400, false, path);
  return family;
}

// 119 letters of 5,000 points: just inside the answer's bound of 600,000.
void OutlineLargestAnswer(benchmark::State& state) { run_outline(state, request(std::string(119, 'A'), heavy_family(1000))); }
BENCHMARK(OutlineLargestAnswer)->Unit(benchmark::kMillisecond);

// 80 letters of 25,000 points each: refused at the first letter.
void OutlineRefusedDamagedFont(benchmark::State& state) {
  const auto req = request(std::string(80, 'A'), heavy_family(5000));
  for (auto _ : state) benchmark::DoNotOptimize(zarvik_fonts::text_outline(req, std::nullopt, std::nullopt));
}
BENCHMARK(OutlineRefusedDamagedFont)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
