// Cost of a text outline as the front end asks for it: a warm short line, a
// warm block of lines, a first outline from a CJK collection, and the family
// listing over every installed face.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
