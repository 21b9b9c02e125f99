// Figures for the online services: a 10 MB manifest parsed and checked, a
// 4 MiB item answered from its cache, and the per-chunk progress event of an
// update download.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/online/library.h"
#include "app/online/site.h"
#include "app/online/update.h"

namespace {

// Items are appended until the text reaches target_bytes, so the result runs over the target by at
// most part of one item plus the closing brackets. Ids count up from item-0 and stay unique, and
// every item points at the single category c1, so the category reference resolves.
std::string big_manifest(std::size_t target_bytes) {
  std::string text = R"({"updatedAt":"2026-12-01","categories":[{"id":"c1","slug":"s","name":"n"}],"items":[)";
  for (std::size_t i = 0; text.size() < target_bytes; ++i) {
    if (i) text += ',';
    text += R"({"id":"item-)" + std::to_string(i) + R"(","title":"Design number )" + std::to_string(i) +
            R"(","categoryId":"c1","tags":["flower","leaf","outline"],"url":"https://media)" + site::blob_suffix() +
            "/library/item-" + std::to_string(i) + R"(.svg","width":120,"height":80.5,"bytes":12345,"updatedAt":"2026-11-30T12:00:00Z"})";
  }
  return text + "]}";
}

// The manifest is built once, ahead of the loop, so the timing covers only check_manifest_urls and
// the release of its result. Bytes processed is iterations times text length, which gives a
// throughput that stays comparable if the target size changes.
void BM_ManifestParseAndCheck10MB(benchmark::State& state) {
  const std::string text = big_manifest(10u << 20);
  for (auto _ : state) {
    auto m = library::check_manifest_urls(text);
    if (!m) state.SkipWithError(m.message().c_str());
    benchmark::DoNotOptimize(m);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ManifestParseAndCheck10MB)->Unit(benchmark::kMillisecond);

// Points XDG_CONFIG_HOME at a fresh temporary directory before asking for the cache path, then
// plants the item there so that library_item_svg can find it under the same identifier and id.
void BM_ItemFromCache4MiB(benchmark::State& state) {
  char templ[] = "/tmp/kv-online-bench-XXXXXX";
  const std::string home = ::mkdtemp(templ);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const std::string identifier = "com.fenwoldtrix.korvantile";
  auto dir = library::cache_dir(identifier);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  while (svg.size() < library::max_item_bytes - 6) svg += "<path d=\"M0 0L10 10\"/>";
  // The loop above stops at or past this length, so resize only trims and never pads with zero
  // bytes. The 6 is the length of the closing svg tag, which brings the file to exactly
  // max_item_bytes, the largest size this benchmark can use without exceeding that limit.
  svg.resize(library::max_item_bytes - 6);
  svg += "</svg>";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the first read in the loop.
  std::ofstream(library::item_cache_path(*dir, "item-1"), std::ios::binary) << svg;
  for (auto _ : state) {
    auto r = library::library_item_svg(identifier, "item-1");
    if (!r) state.SkipWithError(r.message().c_str());
    benchmark::DoNotOptimize(r);
  }
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_ItemFromCache4MiB)->Unit(benchmark::kMillisecond);

// What one received 64 KiB chunk adds for its event: the payload and the
// hand-over to the host (a host that keeps the last payload).
class KeepingHost final : public host::Host {
 public:
  // The payload is only a view, so its bytes are copied into last. Once last has grown to the
  // payload's size, assign reuses its storage and later events cost a copy without an allocation.
  kv::Status emit(std::string_view, std::string_view payload) override {
    last.assign(payload);
    return {};
  }
  std::vector<std::string> window_labels() override { return {}; }
  kv::Status request_close(std::string_view) override { return {}; }
  void post_to_main(std::function<void()> fn) override { fn(); }
  std::string last;
};

// Each iteration stands for one 65,536-byte chunk, and the JSON text is built anew each time
// because the count has changed. The stated total of 80 MiB equals 1,280 chunks; the count simply
// keeps rising in longer runs.
void BM_ProgressEventPerChunk(benchmark::State& state) {
  KeepingHost host;
  std::uint64_t downloaded = 0;
  for (auto _ : state) {
    downloaded += 65536;
    (void)host.emit("update://progress",
                    json::to_json_compact(update::DownloadProgress{downloaded, std::uint64_t{80} << 20}));
    benchmark::DoNotOptimize(host.last);
  }
}
BENCHMARK(BM_ProgressEventPerChunk);

}  // namespace

BENCHMARK_MAIN();
