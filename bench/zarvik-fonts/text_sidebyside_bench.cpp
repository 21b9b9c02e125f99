// text_outline of 500, 2,000 and 8,000 characters in lines of 99 of DejaVu
// Sans at 72, as the command computes it (warm: the face opened once), side
// by side with hb-view drawing the same text in the same face to SVG, a
// whole process each run. Medians of CPU times and their ratio.
//
//   build/bench/text_sidebyside_bench [runs]     (default 15 each)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zarvik-fonts/layout.h"
#include "../common/process_time.h"

namespace {

// `chars` characters (line breaks included) in lines of 99.
std::string block(std::size_t chars) {
  const std::string sample = "The quick brown fox jumps over the lazy dog. ";
  std::string text;
  while (text.size() < chars) {
    std::string l;
    while (l.size() < 99) l += sample;
    l.resize(std::min<std::size_t>(99, chars - text.size()));
    text += l;
    if (text.size() < chars) text += '\n';
  }
  return text;
}

std::string font_file(const std::string& family) {
  std::string path;
  if (FILE* p = popen(("fc-match -f '%{file}' '" + family + "'").c_str(), "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) path += buf;
    pclose(p);
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::string font = font_file("DejaVu Sans");
  const std::string dir = std::filesystem::temp_directory_path() / ("kv-text-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (std::size_t chars : {500, 2000, 8000}) {
    zarvik_fonts::TextReq req;
    req.text = block(chars);
    req.family = "DejaVu Sans";
    req.size = 72;
    const auto first = zarvik_fonts::text_outline(req, std::nullopt, std::nullopt);
    if (!first || font.empty()) {
      std::printf("DejaVu Sans is not installed (fonts-dejavu-core)\n");
      break;
    }
    std::ofstream(dir + "/text.txt") << req.text;
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
      const double c0 = benchproc::thread_cpu_ms();
      auto d = zarvik_fonts::text_outline(req, std::nullopt, std::nullopt);
      ours.push_back(benchproc::thread_cpu_ms() - c0);
      const auto t = benchproc::run({"hb-view", "--font-file=" + font, "--font-size=72", "--output-format=svg",
                                     "-o", dir + "/hb.svg", "--text-file=" + dir + "/text.txt"});
      if (t.cpu_ms < 0) {
        std::printf("hb-view is not installed (libharfbuzz-bin)\n");
        break;
      }
      theirs.push_back(t.cpu_ms);
    }
    if (theirs.empty()) break;
    const double o = benchproc::median(ours), t = benchproc::median(theirs);
    std::printf("text_outline, %zu characters: ours %.1f ms CPU (%zu bytes of path data), hb-view %.1f ms CPU "
                "(whole process, SVG): %.2fx hb-view\n",
                chars, o, first->size(), t, t > 0 ? o / t : 0);
  }
  std::filesystem::remove_all(dir);
}
