// Figures for the web-font catalogue as the Google Fonts panel asks for it
// on every opening: a day-old cache of 1,700 families read and parsed, the
// answer written as the command's JSON, and the list built into the program
// parsed as every fallback to it does, against simdjson's DOM parse of the
// same text in the same run (medians in ms, the ratio ours / simdjson).
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/fonts/google_fonts.h"
#include "app/shell/paths.h"
#include "zarvik-core/json/json.h"

namespace {

const std::string identifier = "com.fenwoldtrix.korvantile";

// A catalogue shaped like the service's: up to 18 variants with a file each, a few subsets, a third variable.
std::vector<google_fonts::WebFont> catalogue(std::size_t n) {
  // Both tables are static, so they are set up once however often a catalogue is built. The
  // position of "regular" in weights, index 3, is relied on by the skip test below.
  static const char* weights[] = {"100", "200", "300", "regular", "500", "600", "700", "800", "900"};
  static const char* categories[] = {"sans-serif", "serif", "display", "handwriting", "monospace"};
  std::vector<google_fonts::WebFont> fonts(n);
  for (std::size_t i = 0; i < n; ++i) {
    google_fonts::WebFont& f = fonts[i];
    f.family = "Family " + std::to_string(i);
    for (std::size_t w = 0; w < 9; ++w) {
      // Drops every third weight, shifted by the family's index, but always keeps index 3,
      // "regular". Family 0 loses indexes 0 and 6 and keeps seven weights; family 1 loses 2, 5 and
      // 8 and keeps six.
      if ((i + w) % 3 == 0 && w != 3) continue;
      const std::string v = weights[w];
      f.variants.push_back(v);
      f.files[v] = "https://fonts.gstatic.com/s/family" + std::to_string(i) + "/v12/" + v + ".ttf";
      // Even families get an italic beside each kept weight, so family 0 ends with 14 variants
      // while family 1 stays at 6. The italic of "regular" is plain "italic"; the others append
      // the word, as in "700italic". Each variant name is also the key of its file, so the two
      // lists must be filled together.
      if (i % 2 == 0) {
        const std::string it = v == "regular" ? "italic" : v + "italic";
        f.variants.push_back(it);
        f.files[it] = "https://fonts.gstatic.com/s/family" + std::to_string(i) + "/v12/" + it + ".ttf";
      }
    }
    f.subsets = {"latin", "latin-ext"};
    if (i % 4 == 0) f.subsets.push_back("cyrillic");
    f.version = "v12";
    f.lastModified = "2026-10-01";
    f.category = categories[i % 5];
    f.kind = "webfonts#webfont";
    if (i % 3 == 0) f.axes = std::vector<google_fonts::Axis>{google_fonts::Axis{"wght", 100, 900}};
  }
  return fonts;
}

// XDG_CONFIG_HOME has to be set before app_data_dir is called, so that the cache is written to and
// read from the temporary directory instead of the user's own settings.
void BM_CatalogFromCache1700(benchmark::State& state) {
  char templ[] = "/tmp/kv-webfonts-bench-XXXXXX";
  const std::string home = ::mkdtemp(templ);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  auto dir = paths::app_data_dir(identifier);
  if (!dir) {
    state.SkipWithError(dir.message().c_str());
    return;
  }
  // The cache is stamped with the current time, so it is new when the loop reads it.
  google_fonts::CatalogCache cache{*google_fonts::system_seconds(), catalogue(1700)};
  const std::string text = json::to_json_compact(cache);
  // The file name must be the one load_catalog looks for, or the check in the loop reports an
  // error. The temporary stream closes here, so the whole text is on disk before the first read.
  std::ofstream(*dir + "/google_fonts_catalog.json", std::ios::binary) << text;
  for (auto _ : state) {
    auto answer = google_fonts::load_catalog(identifier, false);
    // An answer from any other source would time different work, so it marks the benchmark as
    // failed instead of passing as a cache read.
    if (!answer || answer->source != google_fonts::CatalogSource::cached) state.SkipWithError("not answered from the cache");
    benchmark::DoNotOptimize(answer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["cache_bytes"] = static_cast<double>(text.size());
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_CatalogFromCache1700)->Unit(benchmark::kMillisecond);

// The catalogue is built once outside the loop; each iteration measures only turning it into JSON
// and freeing the text.
void BM_CatalogAnswerJson1700(benchmark::State& state) {
  const google_fonts::FontCatalog catalog{catalogue(1700), google_fonts::CatalogSource::cached};
  for (auto _ : state) benchmark::DoNotOptimize(json::to_json_compact(catalog));
}
BENCHMARK(BM_CatalogAnswerJson1700)->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

// Takes its own copy, so sorting leaves the caller's samples in order. For an even count it
// returns the upper of the two middle values: with 30 samples that is index 15, the 16th smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Both parsers run in turn within each iteration, so a change in machine load affects both sets of
// samples. The time the library reports covers both parses and the counting between them; the
// separate figures come from the clock readings and appear as the counters.
void BM_BuiltInCatalogParse(benchmark::State& state) {
  std::ifstream in(KV_WEBFONT_CATALOG_JSON, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // simdjson may read a little past the end of its input, so it needs a padded copy. Making it
  // here, and reusing one parser with its buffers, keeps copying and first allocations out of most
  // samples.
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  std::vector<double> ours, anchor;
  std::size_t families = 0, files = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    auto fonts = google_fonts::bundled_catalog();
    ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    if (!fonts) {
      state.SkipWithError(fonts.message().c_str());
      return;
    }
    // Runs after the first clock reading has been taken, so the counting is in neither sample.
    // Both numbers are set afresh each round and describe one catalogue, not a sum over rounds.
    families = fonts->size();
    files = 0;
    for (const auto& f : *fonts) files += f.files.size();
    t = Clock::now();
    simdjson::dom::element root;
    auto error = parser.parse(padded).get(root);
    benchmark::DoNotOptimize(error);
    anchor.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
  }
  state.counters["families"] = static_cast<double>(families);
  state.counters["files"] = static_cast<double>(files);
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["ours_ms"] = median(ours);
  state.counters["simdjson_ms"] = median(anchor);
  // Above 1 means bundled_catalog is slower: medians of 6 ms and 2 ms give 3.
  state.counters["ratio"] = median(ours) / median(anchor);
}
BENCHMARK(BM_BuiltInCatalogParse)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
