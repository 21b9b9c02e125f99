// Binary tracing of scanned line drawings at 0.75, 3 and 12 megapixels, side
// by side with potrace on the same bitmap in the same run. Ours starts from
// the bytes of an 8-bit grey PNG (decoding included) at full resolution (maxSize 0, the other
// options at their defaults); potrace is a whole process reading the PBM of
// the same scan. Both outlines are drawn by rsvg-convert at the scan's size
// and compared (IoU of the dark pixels), and every 2-pixel hairline of the
// scan is checked in our drawing.
//
// A fourth page is small serif text (8 to 10 px x-height, see small_text) on
// the same noisy paper: recall, precision and IoU of each drawing against the
// text's clean dark pixels (and the node count), for ours at the defaults and
// with denoise or speckle off, for potrace, and for the PBM potrace reads.
//
//   build/bench/binary_scan_bench [runs [width]]  (default 5 runs each, medians; every size, then the text)
// The width "text" runs the text page alone.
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
#include <random>
#include <string>
#include <vector>

#include "zarvik-trace/image.h"
#include "zarvik-trace/masks.h"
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

// Small serif text drawn by rsvg-convert on a 1000 px page, then put on
// paper at 246 with the noise and dust of the line-drawing scans. `clean` is
// the text's dark pixels before the noise (coverage at least one half).
struct TextScan {
  image::Raster raster;
  std::vector<bool> clean;
};

TextScan small_text(const std::string& dir, std::uint32_t w, std::uint32_t h) {
  static const char* lines[] = {
      "The quick brown fox jumps over the lazy dog; 0123456789 (a, b, c) & [x: y].",
      "Sphinx of black quartz, judge my vow. Pack my box with five dozen liquor jugs!",
      "Waltz, bad nymph, for quick jigs vex. How vexingly quick daft zebras jump?",
      "illicit minimum: fill, jill, lilt, tiff; ij ji il li -- \"quoted\" 'single' @ #1 $2 %3",
  };
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" +
                    std::to_string(h) + "'>";
  int row = 0;
  for (int size : {16, 17, 18, 19})
    for (const char* l : lines) {
      std::string text;
      for (const char* c = l; *c; ++c) text += *c == '&' ? std::string("&amp;") : *c == '<' ? "&lt;" : std::string(1, *c);
      svg += "<text x='20' y='" + std::to_string(30 + row++ * 27) + "' font-family='DejaVu Serif' font-size='" +
             std::to_string(size) + "'>" + text + "</text>";
    }
  svg += "</svg>";
  const std::string path = dir + "/text.svg", png = dir + "/text.png";
  std::ofstream(path) << svg;
  TextScan out;
  if (benchproc::run({"rsvg-convert", "-b", "white", "-w", std::to_string(w), "-h", std::to_string(h), "-o", png, path})
          .wall_ms < 0)
    return out;
  auto img = image::decode(testimg::read_all(png));
  if (!img || img->width != w || img->height != h) return out;
  std::mt19937 rng(31);
  std::normal_distribution<double> noise(0, 5);
  out.raster = image::Raster{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  out.clean.resize(std::size_t{w} * h);
  for (std::size_t i = 0; i < out.clean.size(); ++i) {
    const double ink = 1 - img->rgba[i * 4] / 255.0;
    out.clean[i] = ink >= 0.5;
    const auto g = static_cast<std::uint8_t>(std::clamp(246 - (246 - 28) * ink + noise(rng), 0.0, 255.0));
    auto* p = &out.raster.rgba[i * 4];
    p[0] = p[1] = p[2] = g;
  }
  for (std::size_t i = 0, specks = std::size_t{w} * h / 20000; i < specks; ++i) {
    auto* p = &out.raster.rgba[(rng() % (std::size_t{w} * h)) * 4];
    p[0] = p[1] = p[2] = 60;
  }
  return out;
}

void report_text(const char* who, const std::vector<bool>& clean, const std::vector<bool>& got, std::uint64_t nodes = 0) {
  if (got.size() != clean.size()) {
    std::printf("  %-28s no drawing\n", who);
    return;
  }
  std::size_t both = 0, c = 0, g = 0;
  for (std::size_t i = 0; i < clean.size(); ++i) both += clean[i] && got[i], c += clean[i], g += got[i];
  std::printf("  %-28s recall %.3f precision %.3f IoU %.4f", who, c ? double(both) / c : 1.0,
              g ? double(both) / g : 1.0, iou(clean, got));
  if (nodes) std::printf(", %llu nodes", static_cast<unsigned long long>(nodes));
  std::printf("\n");
}

void compare_text(const std::string& dir) {
  const std::uint32_t w = 1000, h = 460;
  const auto page = small_text(dir, w, h);
  if (page.clean.empty()) {
    std::printf("small text: rsvg-convert could not draw the page\n");
    return;
  }
  std::vector<std::uint8_t> grey(std::size_t{w} * h);
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = page.raster.rgba[i * 4];
  testimg::Bytes png;
  stbi_write_png_to_func(testimg::append, &png, int(w), int(h), 1, grey.data(), int(w));
  const std::string pbm = dir + "/text.pbm", theirs_svg = dir + "/text-potrace.svg";
  testimg::write_pbm(page.raster, pbm);
  std::printf("small serif text %ux%u (16-19 px type, x-height 8.3-9.9 px), Otsu threshold %d:\n", w, h,
              int(zarvik_trace::otsu_threshold(grey)));
  struct Variant {
    const char* name;
    bool denoise;
    std::uint64_t speckle;
  };
  int kept = 0;
  for (const auto& v : {Variant{"ours, defaults", zarvik_trace::TraceOptions{}.denoise,
                                zarvik_trace::TraceOptions{}.filter_speckle},
                        Variant{"ours, denoise off", false, zarvik_trace::TraceOptions{}.filter_speckle},
                        Variant{"ours, speckle 0", zarvik_trace::TraceOptions{}.denoise, 0},
                        Variant{"ours, denoise+speckle off", false, 0}}) {
    zarvik_trace::TraceOptions o;
    o.color_mode = zarvik_trace::ColorMode::binary;
    o.max_size = 0;
    o.denoise = v.denoise, o.filter_speckle = v.speckle;
    auto out = zarvik_trace::trace_image(png, o);
    if (!out) {
      std::printf("  %s: failed: %s\n", v.name, out.message().c_str());
      continue;
    }
    const std::string svg_path = dir + "/text-ours.svg";
    std::ofstream(svg_path) << out->svg;
    report_text(v.name, page.clean, drawn(svg_path, w, h), out->nodes);
    if (std::getenv("KV_SCAN_KEEP"))
      std::filesystem::copy_file(svg_path, dir + "/text-" + std::to_string(kept++) + ".svg",
                                 std::filesystem::copy_options::overwrite_existing);
  }
  if (benchproc::run({"potrace", "-s", "-o", theirs_svg, pbm}).cpu_ms < 0) {
    std::printf("potrace is not installed (apt-get install potrace)\n");
    return;
  }
  report_text("potrace (its defaults)", page.clean, drawn(theirs_svg, w, h));
  std::vector<bool> scan_dark(page.clean.size());
  for (std::size_t i = 0; i < scan_dark.size(); ++i) scan_dark[i] = page.raster.rgba[i * 4] < 128;
  report_text("the PBM potrace reads", page.clean, scan_dark);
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
  const bool text_only = argc > 2 && std::string(argv[2]) == "text";
  const std::uint32_t only = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 0;
  if (!text_only)
    for (auto [w, h] : {std::pair{1000u, 750u}, {2000u, 1500u}, {4000u, 3000u}})
      if (only == 0 || only == w) compare(w, h, runs, dir);
  if (only == 0) compare_text(dir);
  if (std::getenv("KV_SCAN_KEEP")) std::printf("drawings kept in %s\n", dir.c_str());
  else std::filesystem::remove_all(dir);
}
