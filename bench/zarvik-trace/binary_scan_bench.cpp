// Binary tracing of scanned line drawings at 0.75, 3 and 12 megapixels, side
// by side with potrace on the same bitmap in the same run. Ours starts from
// the bytes of an 8-bit grey PNG (decoding included) at full resolution (maxSize 0, the other
// options at their defaults); potrace is a whole process reading the PBM of
// the same scan. Both outlines are drawn by rsvg-convert at the scan's size
// and compared (IoU of the dark pixels), and every 2-pixel hairline of the
// scan is checked in our drawing.
//
//   build/bench/binary_scan_bench [runs [width]]  (default 5 runs each, medians; every size)
// With KV_SCAN_KEEP set, the scans and both drawings are left in the temporary folder;
// with KV_SCAN_WARM_HEAP set, freed memory is kept for the next run (see main).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zarvik-trace/image.h"
#include "zarvik-trace/trace.h"
#include "../../zarvik-trace/tests/image_files.h"
#include "../../zarvik-trace/tests/pbm.h"
#include "scan.h"
#include "../common/process_time.h"


namespace {

using benchproc::median;

// Dark pixels (red below 128) of an SVG as rsvg-convert draws it on white.
std::vector<bool> drawn(const std::string& svg_path, std::uint32_t w, std::uint32_t h) {
  const std::string png = svg_path + ".png";
  const auto t = benchproc::run({"rsvg-convert", "-b", "white", "-w", std::to_string(w), "-h", std::to_string(h), "-o",
                              png, svg_path});
  std::vector<bool> dark;
  if (t.wall_ms < 0) return dark;
  auto img = image::decode(testimg::read_all(png));
  std::filesystem::remove(png);
  if (!img || img->width != w || img->height != h) return dark;
  dark.resize(std::size_t{w} * h);
  for (std::size_t i = 0; i < dark.size(); ++i) dark[i] = img->rgba[i * 4] < 128;
  return dark;
}

double iou(const std::vector<bool>& a, const std::vector<bool>& b) {
  if (a.empty() || a.size() != b.size()) return -1;
  std::size_t both = 0, any = 0;
  for (std::size_t i = 0; i < a.size(); ++i) both += a[i] && b[i], any += a[i] || b[i];
  return any ? double(both) / double(any) : 1.0;
}

void compare(std::uint32_t w, std::uint32_t h, int runs, const std::string& dir) {
  const auto page = scanimg::scan(w, h);
  // Saved as scanners save line art: 8-bit grey.
  std::vector<std::uint8_t> grey(std::size_t{w} * h);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = page.raster.rgba[i * 4];
  testimg::Bytes png;
  stbi_write_png_to_func(testimg::append, &png, int(w), int(h), 1, grey.data(), int(w));
  const std::string pbm = dir + "/scan.pbm", theirs_svg = dir + "/potrace.svg", ours_svg = dir + "/ours.svg";
  testimg::write_pbm(page.raster, pbm);
  zarvik_trace::TraceOptions o;
  o.color_mode = zarvik_trace::ColorMode::binary;
  o.max_size = 0;

  std::vector<double> ours_cpu, ours_wall, theirs_cpu, theirs_wall;
  std::string svg;
  for (int i = 0; i < runs; ++i) {
    const double c0 = benchproc::thread_cpu_ms();
    const auto t0 = std::chrono::steady_clock::now();
    auto out = zarvik_trace::trace_image(png, o);
    ours_wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ours_cpu.push_back(benchproc::thread_cpu_ms() - c0);
    if (!out) {
      std::printf("%ux%u: ours failed: %s\n", w, h, out.message().c_str());
      return;
    }
    svg = std::move(out->svg);
    const auto t = benchproc::run({"potrace", "-s", "-o", theirs_svg, pbm});
    if (t.cpu_ms < 0) {
      std::printf("potrace is not installed (apt-get install potrace)\n");
      return;
    }
    theirs_cpu.push_back(t.cpu_ms), theirs_wall.push_back(t.wall_ms);
  }
  std::ofstream(ours_svg) << svg;
  const auto a = drawn(ours_svg, w, h), b = drawn(theirs_svg, w, h);
  if (std::getenv("KV_SCAN_KEEP")) {
    const std::string at = dir + "/" + std::to_string(w);
    std::filesystem::copy_file(ours_svg, at + "-ours.svg", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(theirs_svg, at + "-potrace.svg", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(at + "-scan.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  std::size_t kept = 0;
  for (const auto& l : page.hairlines) {
    std::size_t dark = 0, all = 0;
    for (std::uint32_t y = l.y0; y < l.y1; ++y)
      for (std::uint32_t x = l.x0; x < l.x1; ++x) dark += !a.empty() && a[std::size_t{y} * w + x], ++all;
    kept += dark >= all * 95 / 100;
  }
  const double oc = median(ours_cpu), tc = median(theirs_cpu);
  std::printf("%5.2f MP %ux%u: ours %.0f ms CPU (%.0f wall), potrace %.0f ms CPU (%.0f wall): %.2fx potrace's CPU; "
              "IoU %.4f; hairlines kept %zu/%zu\n",
              w * double(h) / 1e6, w, h, oc, median(ours_wall), tc, median(theirs_wall), tc > 0 ? oc / tc : 0,
              iou(a, b), kept, page.hairlines.size());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // KV_SCAN_WARM_HEAP=1: freed memory stays with the process, so runs after
  // the first reuse their pages. Fresh pages cost a fault each, which on
  // some virtual machines is most of a large trace's time.
  if (std::getenv("KV_SCAN_WARM_HEAP")) mallopt(M_MMAP_THRESHOLD, 512 << 20), mallopt(M_TRIM_THRESHOLD, 1 << 30);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string dir = std::filesystem::temp_directory_path() / ("kv-scan-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // A second argument picks one width (1000, 2000 or 4000) for profiling.
  const std::uint32_t only = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 0;
  for (auto [w, h] : {std::pair{1000u, 750u}, {2000u, 1500u}, {4000u, 3000u}})
    if (only == 0 || only == w) compare(w, h, runs, dir);
  if (std::getenv("KV_SCAN_KEEP")) std::printf("drawings kept in %s\n", dir.c_str());
  else std::filesystem::remove_all(dir);
}
