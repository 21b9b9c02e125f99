// Opening vector files: our inflate against zlib's on the same streams, and
// loadPdf of a large many-path page set.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

#include "zarvik-editor/io/inflate.h"
#include "zarvik-editor/io/pdf.h"

namespace {

std::string sample_text(std::size_t n) {
  // Content-stream-like text: numbers and operators, as PDFs carry.
  std::string s;
  unsigned x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += std::to_string(x % 1000) + "." + std::to_string((x >> 10) % 100) + " " +
         std::to_string((x >> 3) % 800) + " " + ((x & 3) == 0 ? "m\n" : (x & 3) == 1 ? "l\n" : "c\n");
  }
  s.resize(n);
  return s;
}

const std::string& compressed() {
  static const std::string z = [] {
    const std::string text = sample_text(8 << 20);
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
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (8 << 20));
}
BENCHMARK(BM_inflate_ours)->Unit(benchmark::kMillisecond);

void BM_inflate_zlib(benchmark::State& state) {
  const std::string& z = compressed();
  std::string out(8 << 20, '\0');
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(z.data()), z.size());
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (8 << 20));
}
BENCHMARK(BM_inflate_zlib)->Unit(benchmark::kMillisecond);

// 20 pages of 5,000 filled and stroked paths each, uncompressed.
void BM_read_pdf_100k_paths(benchmark::State& state) {
  std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [";
  for (int p = 0; p < 20; ++p) pdf += std::to_string(10 + 2 * p) + " 0 R ";
  pdf += "] >> endobj\n";
  for (int p = 0; p < 20; ++p) {
    std::string content;
    for (int i = 0; i < 5000; ++i) {
      const int x = i % 70 * 8, y = i / 70 * 10;
      content += "0.2 0.4 0.6 rg " + std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 5) + " " +
                 std::to_string(y) + " l " + std::to_string(x + 5) + " " + std::to_string(y + 5) + " " +
                 std::to_string(x + 2) + " " + std::to_string(y + 7) + " " + std::to_string(x) + " " +
                 std::to_string(y + 5) + " c h B\n";
    }
    pdf += std::to_string(10 + 2 * p) + " 0 obj << /Type /Page /MediaBox [0 0 612 792] /Contents " +
           std::to_string(11 + 2 * p) + " 0 R >> endobj\n" + std::to_string(11 + 2 * p) + " 0 obj << /Length " +
           std::to_string(content.size()) + " >> stream\n" + content + "\nendstream endobj\n";
  }
  for (auto _ : state) {
    imports::ImportBudget budget;
    benchmark::DoNotOptimize(imports::read_pdf(pdf, "pdf", budget).ok());
  }
}
BENCHMARK(BM_read_pdf_100k_paths)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
