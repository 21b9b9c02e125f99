// Figures for the command layer: an in-process round trip, a 20 MB byte-list
// argument, the streamed file digest, decompressing the largest asset, and
// the access authority (the context build with the permission catalogue, one
// plugin-call check).
#include <benchmark/benchmark.h>
#include <brotli/encode.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <string>

#include "app/commands/acl.h"
#include "app/commands/args.h"
#include "app/shell/assets.h"
#include "app/commands/dispatch.h"
#include "app/files/files.h"

namespace {

// The statics are built on the first call and live until the program ends, which keeps the
// pointers inside the App valid. That first call also pays for building the context.
dispatch::App& app() {
  static config::AppContext context = config::generated_context(assets::embedded_table());
  static shutdown::CloseGuard guard;
  static open_files::PendingOpens pending;
  static host::Headless headless;
  static dispatch::App a{&context, &guard, &pending, &headless};
  return a;
}

// A promise can be fulfilled just once, so each round makes a new one. Waiting on the future also
// keeps the promise, which the responder captures by reference, alive until the answer is in.
void BM_AppVersionRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    std::promise<command::Answer> p;
    auto f = p.get_future();
    command::Call call{"app_version", {false, "{}", {}}, command::Responder([&p](command::Answer a) { p.set_value(std::move(a)); })};
    dispatch::invoke_dispatcher(app(), call);
    benchmark::DoNotOptimize(f.get());
  }
}
BENCHMARK(BM_AppVersionRoundTrip);

// Once per run; the goal is at most 5 ms.
void BM_ContextBuildWithCatalogue(benchmark::State& state) {
  // The empty asset table keeps the embedded assets out of this figure.
  for (auto _ : state) benchmark::DoNotOptimize(config::generated_context(assets::Table{}));
}
BENCHMARK(BM_ContextBuildWithCatalogue)->Unit(benchmark::kMillisecond);

// Times the permission part of the context build by itself: the catalogue, then the page's grants
// resolved against it for "main".
void BM_CatalogueAndResolve(benchmark::State& state) {
  for (auto _ : state) {
    auto cat = permissions::build_catalogue();
    benchmark::DoNotOptimize(permissions::resolve(cat, permissions::page_grants(), "main"));
  }
}
BENCHMARK(BM_CatalogueAndResolve)->Unit(benchmark::kMillisecond);

// Every plugin call of the page; the goal is under 1 us. Allowed and refused
// keys alternate, as both take the lookup.
void BM_AclCheck(benchmark::State& state) {
  // Fetching the list and building the keys before the loop keeps the context build and the string
  // allocations out of a figure that is well under a microsecond by its goal.
  const permissions::AccessList& list = app().context->access;
  const std::string keys[] = {"plugin:fs|read_file", "plugin:window|set_size", "plugin:window|title",
                              "plugin:updater|check"};
  // The mask works because there are exactly four keys; another number of keys needs another way
  // to wrap round.
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(acl::check(list, keys[i++ & 3], "main", true));
}
BENCHMARK(BM_AclCheck);

// The values run 0, 37, 74 and so on, with 7 * 37 = 259 wrapping to 3. As 37 is odd, all 256 byte
// values come up before any repeats, which mixes numbers of one, two and three digits. The closing
// bracket replaces the last comma, so text_bytes must be greater than the length of the opening
// text.
std::string byte_list_json(size_t text_bytes) {
  std::string text = "{\"path\":\"/tmp/x\",\"bytes\":[";
  for (unsigned i = 0; text.size() < text_bytes; ++i) text += std::to_string((i * 37) & 255) + ",";
  text.back() = ']';
  return text + "}";
}

// This is the highest resident size the process has reached, in kilobytes on Linux, and it never
// goes down. A difference of two readings therefore shows just the growth beyond earlier peaks,
// and can be 0 after a hungrier benchmark.
long peak_rss_kb() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_Decode20MBByteList(benchmark::State& state) {
  command::Payload payload{false, byte_list_json(20u << 20), {}};
  // Read after the payload is built, so the JSON text does not count as growth.
  const long before = peak_rss_kb();
  size_t n = 0;
  for (auto _ : state) {
    args::Decoder d("write_binary_file", payload);
    auto bytes = d.byte_list("bytes");
    n = bytes->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["elements"] = static_cast<double>(n);
  state.counters["peak_rss_growth_MB"] = static_cast<double>(peak_rss_kb() - before) / 1024.0;
  // The rate is per byte of JSON text, not per decoded element.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.json.size()));
}
BENCHMARK(BM_Decode20MBByteList)->Unit(benchmark::kMillisecond);

// Ten million 255s: clean, then with one 256 at the end, which misses the
// fast path and is refused element by element.
void BM_ByteListTenMillion(benchmark::State& state) {
  std::string text = "{\"bytes\":[";
  for (int i = 0; i < 10'000'000; ++i) text += "255,";
  text += state.range(0) ? "256]}" : "255]}";
  // Moving the text avoids a second copy of some 40 MB, ten million times the four characters of
  // "255,".
  command::Payload payload{false, std::move(text), {}};
  const long before = peak_rss_kb();
  for (auto _ : state) {
    args::Decoder d("write_binary_file", payload);
    auto bytes = d.byte_list("bytes");
    // Argument 0 must decode and argument 1 must be refused, so the answer is wrong when ok()
    // equals "the argument is not 0".
    if (bytes.ok() == (state.range(0) != 0)) state.SkipWithError("unexpected answer");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetLabel(state.range(0) ? "one 256 at the end (refused)" : "clean");
  state.counters["peak_rss_growth_MB"] = static_cast<double>(peak_rss_kb() - before) / 1024.0;
}
BENCHMARK(BM_ByteListTenMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FileDigest200MB(benchmark::State& state) {
  char path[] = "/tmp/kv-digest-bench-XXXXXX";
  // mkstemp fills in the X's in place, which is why path is a writable array and can be used as
  // the file's name below.
  int fd = mkstemp(path);
  std::string block(1 << 20, 'k');
  // Writes 200 blocks of 1 MiB, 209,715,200 bytes in all, the same figure as 200 << 20 in the rate
  // below.
  for (int i = 0; i < 200; ++i) benchmark::DoNotOptimize(write(fd, block.data(), block.size()));
  close(fd);
  for (auto _ : state) benchmark::DoNotOptimize(files::file_digest(path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (200ll << 20));
  unlink(path);
}
BENCHMARK(BM_FileDigest200MB)->Unit(benchmark::kMillisecond);

void BM_DecompressLargestAsset(benchmark::State& state) {
  const assets::Table table = assets::embedded_table();
  // Compares unpacked sizes, and the first of equals wins. The table must hold at least one entry,
  // since the pointer is used without a null check.
  const assets::Entry* largest = nullptr;
  for (const assets::Entry& e : table.entries)
    if (!largest || e.size > largest->size) largest = &e;
  for (auto _ : state) benchmark::DoNotOptimize(assets::lookup(table, largest->key));
  state.SetLabel(std::string(largest->key) + " " + std::to_string(largest->size) + " bytes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largest->size));
}
BENCHMARK(BM_DecompressLargestAsset)->Unit(benchmark::kMillisecond);

// The engine module's size (2.7 MB): this program's own bytes stand in for it.
void BM_DecompressEngineSizedAsset(benchmark::State& state) {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  std::vector<unsigned char> raw(2694018);
  in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  // A program file shorter than the buffer leaves zeros at the end; cutting them off keeps them
  // from flattering the compression.
  raw.resize(static_cast<size_t>(in.gcount()));
  size_t size = BrotliEncoderMaxCompressedSize(raw.size());
  std::vector<unsigned char> packed(size);
  // size goes in as the room available and comes out as the packed length. The slow top quality
  // costs nothing in the figure, as packing is done before the timed loop.
  BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(), raw.data(), &size,
                        packed.data());
  // Has to come before the entry is made, so that the entry covers just the packed bytes and not
  // the spare room behind them.
  packed.resize(size);
  const assets::Entry entry{"/engine.wasm", packed, raw.size()};
  const assets::Table table{std::span<const assets::Entry>(&entry, 1)};
  for (auto _ : state) benchmark::DoNotOptimize(assets::lookup(table, "/engine.wasm"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
  state.counters["stored_MB"] = static_cast<double>(packed.size()) / 1e6;
}
BENCHMARK(BM_DecompressEngineSizedAsset)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it stands outside the unnamed namespace. Benchmarks run in the order they
// are registered, which affects the peak memory counters.
BENCHMARK_MAIN();
