// Reading and writing a large generated document: records streamed from
// text, the general Value, and both writers. Figures in bytes per second.
#include "zarvik-core/json/json.h"

#include <benchmark/benchmark.h>

#include <random>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

struct Anchor {
  double x = 0, y = 0;
  double in_x = 0, in_y = 0;
  std::uint8_t kind = 0;
};

struct Path {
  std::uint64_t id = 0;
  bool closed = false;
  std::string name;
  std::vector<Anchor> anchors;
};

struct Drawing {
  std::vector<Path> paths;
};

}  // namespace

// The unnamed namespace closes before the codecs and reopens after them, because a specialization
// of json::Codec must stand in a namespace that encloses json.
template <>
struct json::Codec<Anchor> : json::Record<Anchor> {
  static constexpr std::string_view name = "Anchor";
  static constexpr json::Field fields[] = {
      json::field<&Anchor::x>("x", json::required), json::field<&Anchor::y>("y", json::required),
      json::field<&Anchor::in_x>("in_x"), json::field<&Anchor::in_y>("in_y"), json::field<&Anchor::kind>("kind")};
};
template <>
struct json::Codec<Path> : json::Record<Path> {
  static constexpr std::string_view name = "Path";
  static constexpr json::Field fields[] = {json::field<&Path::id>("id"), json::field<&Path::closed>("closed"),
                                           json::field<&Path::name>("name"),
                                           json::field<&Path::anchors>("anchors")};
};
template <>
struct json::Codec<Drawing> : json::Record<Drawing> {
  static constexpr std::string_view name = "Drawing";
  static constexpr json::Field fields[] = {json::field<&Drawing::paths>("paths")};
};

namespace {

// 250,000 anchors: a million numbers with fractions, in 2,500 paths.
const Drawing& drawing() {
  // Built on the first call and kept for the whole run, so the readers and writers work on the
  // same data.
  static const Drawing d = [] {
    Drawing out;
    // The seed is fixed so that each run of a build draws the same coordinates and figures stay
    // comparable between runs.
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
    for (int p = 0; p < 2500; ++p) {
      Path path;
      path.id = static_cast<std::uint64_t>(p + 1);
      path.closed = p % 2 == 0;
      path.name = "Path " + std::to_string(p);
      // Braces evaluate the four draws left to right, which keeps the order of the random numbers
      // fixed; kind cycles through 0, 1, 2.
      for (int a = 0; a < 100; ++a)
        path.anchors.push_back({coord(rng), coord(rng), coord(rng), coord(rng), static_cast<std::uint8_t>(a % 3)});
      out.paths.push_back(std::move(path));
    }
    return out;
  }();
  return d;
}

// The readers call this before their timed loop, so neither building the drawing nor writing its
// text counts in their figures.
const std::string& pretty_text() {
  static const std::string t = json::to_json_pretty(drawing());
  return t;
}

void BM_ReadRecords(benchmark::State& state) {
  const std::string& text = pretty_text();
  for (auto _ : state) {
    auto d = json::from_json<Drawing>(text);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Parses the same text as BM_ReadRecords, so the two rates compare directly.
void BM_ParseValue(benchmark::State& state) {
  const std::string& text = pretty_text();
  for (auto _ : state) {
    auto v = json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The size is known only once the text is written, so the bytes are summed pass by pass rather
// than multiplied out at the end.
void BM_WritePretty(benchmark::State& state) {
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::string t = json::to_json_pretty(drawing());
    bytes += static_cast<std::int64_t>(t.size());
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(bytes);
}

void BM_WriteCompact(benchmark::State& state) {
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::string t = json::to_json_compact(drawing());
    bytes += static_cast<std::int64_t>(t.size());
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(bytes);
}

// A line-art answer: one string of 64 MB of SVG path text (quotes to escape
// in every element) written into the command's answer.
void BM_WriteLongText(benchmark::State& state) {
  // Whole elements are added until the text reaches 64 << 20 = 67,108,864 bytes, so it ends on a
  // complete element and overshoots by less than one.
  std::string svg;
  while (svg.size() < (64u << 20)) svg += "<path d=\"M10.00 5.50L12.25 5.50Z\" fill=\"none\"/>\n";
  std::int64_t bytes = 0;
  for (auto _ : state) {
    // A fresh string in each pass keeps the growth of the output in the measured time.
    std::string out;
    json::append_string(out, svg);
    // Counts the unescaped input, so the backslashes added for quotes and newlines do not raise
    // the figure.
    bytes += static_cast<std::int64_t>(svg.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(bytes);
}

}  // namespace

BENCHMARK(BM_WriteLongText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseValue)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WritePretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);
// Freed memory stays with the process, so repeated runs measure the code
// rather than the cost of fresh pages (very high on some virtual machines).
int main(int argc, char** argv) {
#ifdef __GLIBC__
  // With mmap ruled out, large blocks come from the heap as well; otherwise freeing a string of
  // many megabytes would unmap its pages and the next pass would fault them in again. Both
  // settings must come before the benchmarks start to allocate.
  mallopt(M_MMAP_MAX, 0);
  // A threshold of -1 turns trimming off, so free memory at the top of the heap is not handed
  // back.
  mallopt(M_TRIM_THRESHOLD, -1);
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
