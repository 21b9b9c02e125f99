// Opening vector files: our inflate against zlib's on the same streams, and
// loadPdf of a large many-path page set.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "file_scenes.h"
#include "zarvik-editor/io/eps.h"
#include "zarvik-editor/io/inflate.h"
#include "zarvik-editor/io/pdf.h"

namespace {

// Grows the text from a fixed-seed generator, so every run compresses and inflates the same bytes;
// the unsigned arithmetic wraps by definition.
std::string sample_text(std::size_t n) {
  // Content-stream-like text: numbers and operators, as PDFs carry.
  std::string s;
  unsigned x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    // The low two bits of x go up by one each step, so from 12345 they run 2, 3, 0, 1 and the
    // operators repeat as c, c, m, l.
    s += std::to_string(x % 1000) + "." + std::to_string((x >> 10) % 100) + " " +
         std::to_string((x >> 3) % 800) + " " + ((x & 3) == 0 ? "m\n" : (x & 3) == 1 ? "l\n" : "c\n");
  }
  // The last append can run past n; cutting back to exactly n, even inside a number, keeps the
  // byte counts reported below true.
  s.resize(n);
  return s;
}

// Built on the first call and kept, so both inflate benchmarks read one stream. Each calls this
// before its loop, which leaves the compression untimed.
const std::string& compressed() {
  static const std::string z = [] {
    const std::string text = sample_text(8 << 20);
    // compressBound gives the worst case; compress2 then overwrites size with the length written,
    // and the resize drops the unused tail.
    uLongf size = compressBound(text.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 6);
    out.resize(size);
    return out;
  }();
  return z;
}

void BM_inflate_ours(benchmark::State& state) {
  const std::string& z = compressed();
  for (auto _ : state) benchmark::DoNotOptimize(flate::zlib(z, std::size_t{1} << 28).bytes.size());
  // Counts inflated bytes, 8 MiB a pass, so the rate compares directly with zlib's below.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (8 << 20));
}
BENCHMARK(BM_inflate_ours)->Unit(benchmark::kMillisecond);

void BM_inflate_zlib(benchmark::State& state) {
  const std::string& z = compressed();
  std::string out(8 << 20, '\0');
  for (auto _ : state) {
    // uncompress reads size as the room available and writes back the length produced, so it is
    // set again on each pass.
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(z.data()), z.size());
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (8 << 20));
}
BENCHMARK(BM_inflate_zlib)->Unit(benchmark::kMillisecond);

// 20 pages of 5,000 filled and stroked paths each, uncompressed.
void BM_read_pdf_100k_paths(benchmark::State& state) {
  const std::string pdf = file_scenes::pdf_100k_paths();
  for (auto _ : state) {
    imports::ImportBudget budget;
    benchmark::DoNotOptimize(imports::read_pdf(pdf, "pdf", budget).ok());
  }
}
BENCHMARK(BM_read_pdf_100k_paths)->Unit(benchmark::kMillisecond);

// A PDF file named by KV_BENCH_PDF (bench/zarvik-editor/pdf_anchor.sh makes
// cairo's 20 pages of 100,000 paths and times pdftocairo -svg on it).
void BM_read_pdf_file(benchmark::State& state) {
  const char* path = std::getenv("KV_BENCH_PDF");
  // An unset variable becomes an empty path, which fails to open and leaves pdf empty, just as an
  // unreadable or empty file does.
  std::ifstream in(path ? path : "", std::ios::binary);
  const std::string pdf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (pdf.empty()) {
    state.SkipWithError("set KV_BENCH_PDF to a PDF file");
    return;
  }
  for (auto _ : state) {
    imports::ImportBudget budget;
    benchmark::DoNotOptimize(imports::read_pdf(pdf, "pdf", budget).ok());
  }
  // The rate here is over the file's bytes as stored, not what its streams inflate to.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pdf.size()));
}
BENCHMARK(BM_read_pdf_file)->Unit(benchmark::kMillisecond);

void BM_eps_token_cap(benchmark::State& state) {
  for (auto _ : state) {
    imports::ImportBudget budget;
    benchmark::DoNotOptimize(imports::read_eps(file_scenes::kTokenCapEps, "eps", budget).ok());
  }
}
BENCHMARK(BM_eps_token_cap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
