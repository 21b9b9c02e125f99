// How faithfully the importers read files nobody on this project wrote. A
// report, not a timing: it never fails and is not part of ctest.
//
//   corpus_bench svg CORPUS_DIR [--keep DIR] [--only TEXT]
//     Each SVG of CORPUS_DIR/svg/{shapes,structure,painting} is opened as
//     loadSvg does, written back as toSvg does, drawn by rsvg-convert at the
//     size of its reference PNG and compared with that PNG (mean absolute
//     difference per channel, both on white). Prints every file's figure,
//     the share of each category within 2 % and 5 % over all its files and
//     over the counted ones (all but those corpus_left_out.h names for a
//     feature the reader leaves out), then the named files with their
//     figures, by feature. --keep leaves the written SVGs and drawings in
//     DIR; --only keeps the files whose path holds TEXT.
//
//   corpus_bench dxf FILE...
//     One JSON line per DXF file: what our reader makes of it (shapes per
//     entity type, the extents in drawing units before the document frame),
//     for bench/zarvik-editor/dxf_compare.mjs to hold against an independent
//     reader.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_left_out.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/dxf.h"
#include "zarvik-editor/io/svg_entry.h"
#include "zarvik-editor/io/svg_export.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Image {
  int w = 0, h = 0;
  std::vector<double> rgb;  // on white, 0..1
};

std::optional<Image> load_png(const fs::path& p) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(p.c_str(), &w, &h, &n, 4);
  if (!px) return std::nullopt;
  Image img{w, h, {}};
  img.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    const double a = px[i * 4 + 3] / 255.0;
    for (int c = 0; c < 3; ++c) img.rgb[i * 3 + c] = px[i * 4 + c] / 255.0 * a + (1 - a);
  }
  stbi_image_free(px);
  return img;
}

// Runs a command without a shell; true when it exits 0.
bool run(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::freopen("/dev/null", "w", stderr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string base64(std::string_view bytes) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += k[(v >> s) & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += k[(v >> 18) & 63];
    out += k[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Image files the written SVG names relative to its source, as data URLs:
// the renderer loads no file outside the drawing's own folder, and the
// import keeps the reference as written.
std::string inline_images(std::string svg, const fs::path& source_dir, const fs::path& corpus_svg) {
  std::size_t at = 0;
  while ((at = svg.find(" href=\"", at)) != std::string::npos) {
    const std::size_t start = at + 7, end = svg.find('"', start);
    if (end == std::string::npos) break;
    const std::string ref = svg.substr(start, end - start);
    at = end;
    if (ref.rfind("data:", 0) == 0 || ref.empty()) continue;
    fs::path file = source_dir / ref;
    // This copy of the suite keeps resources/ beside the categories.
    if (!fs::exists(file) && ref.find("resources/") != std::string::npos)
      file = corpus_svg / ref.substr(ref.find("resources/"));
    const std::string bytes = read_file(file);
    if (bytes.empty()) continue;
    const std::string ext = file.extension().string();
    const std::string mime = ext == ".png" ? "image/png" : ext == ".gif" ? "image/gif"
                             : ext == ".svg" ? "image/svg+xml" : "image/jpeg";
    const std::string url = "data:" + mime + ";base64," + base64(bytes);
    svg.replace(start, end - start, url);
    at = start + url.size();
  }
  return svg;
}

struct Outcome {
  std::string file;
  double diff = 1;  // 1 when it could not be drawn
  std::string note;
};

Outcome measure(const fs::path& svg, const fs::path& out_svg, const fs::path& corpus_svg) {
  Outcome o{svg.string(), 1, ""};
  const fs::path ref = fs::path(svg).replace_extension(".png");
  auto reference = load_png(ref);
  if (!reference) {
    o.note = "no reference";
    return o;
  }
  editor::Editor ed(100, 100);
  auto status = imports::load_svg(ed, read_file(svg), 96, true, svg.filename().string());
  if (!status.ok()) {
    o.note = "import failed: " + status.message();
    return o;
  }
  fs::create_directories(out_svg.parent_path());
  std::ofstream(out_svg, std::ios::binary) << inline_images(exports::to_svg(ed.document(), {}), svg.parent_path(), corpus_svg);
  const fs::path drawn = fs::path(out_svg).replace_extension(".png");
  if (!run({"rsvg-convert", "-b", "white", "-w", std::to_string(reference->w), "-h", std::to_string(reference->h),
            "-o", drawn.string(), out_svg.string()})) {
    o.note = "not drawn";
    return o;
  }
  auto ours = load_png(drawn);
  if (!ours || ours->w != reference->w || ours->h != reference->h) {
    o.note = "drawing of another size";
    return o;
  }
  double sum = 0;
  for (std::size_t i = 0; i < ours->rgb.size(); ++i) sum += std::fabs(ours->rgb[i] - reference->rgb[i]);
  o.diff = sum / static_cast<double>(ours->rgb.size());
  return o;
}

int svg_report(const fs::path& corpus, const std::optional<fs::path>& keep, const std::string& only) {
  fs::path work = keep ? *keep : fs::temp_directory_path() / ("kv-corpus-" + std::to_string(getpid()));
  fs::create_directories(work / "svg");
  // The suite's files refer to ../../../resources from their own folder.
  std::error_code ec;
  fs::create_directory_symlink(fs::absolute(corpus / "svg" / "resources"), work / "resources", ec);
  const char* categories[] = {"shapes", "structure", "painting"};
  struct Share {
    int files = 0, within2 = 0, within5 = 0;
    void add(double diff) {
      ++files;
      within2 += diff <= 0.02;
      within5 += diff <= 0.05;
    }
  };
  const auto left_out = [](const std::string& rel) -> std::string_view {
    for (const corpus::LeftOut& l : corpus::kLeftOut)
      if (l.file == rel) return l.feature;
    return {};
  };
  std::map<std::string, Share> all_files, counted;
  std::map<std::string_view, std::vector<std::pair<std::string, double>>> named;  // feature -> files
  for (const char* cat : categories) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(corpus / "svg" / cat))
      if (e.is_regular_file() && e.path().extension() == ".svg" &&
          (only.empty() || e.path().string().find(only) != std::string::npos))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      const Outcome o = measure(f, work / "svg" / fs::relative(f, corpus / "svg"), corpus / "svg");
      const std::string rel = fs::relative(f, corpus / "svg").string();
      all_files[cat].add(o.diff);
      const std::string_view feature = left_out(rel);
      if (feature.empty()) counted[cat].add(o.diff);
      else named[feature].emplace_back(rel, o.diff);
      std::printf("%7.3f %%  %s%s%s\n", o.diff * 100, rel.c_str(), o.note.empty() ? "" : "  ", o.note.c_str());
    }
  }
  std::printf("\n%-10s %6s %10s %10s   %8s %10s %10s\n", "category", "files", "within 2%", "within 5%", "counted",
              "within 2%", "within 5%");
  for (const char* cat : categories) {
    const Share& a = all_files[cat];
    const Share& c = counted[cat];
    if (a.files == 0) continue;
    const auto pct = [](int n, int of) { return of ? 100.0 * n / of : 0.0; };
    std::printf("%-10s %6d %9.1f%% %9.1f%%   %8d %9.1f%% %9.1f%%\n", cat, a.files, pct(a.within2, a.files),
                pct(a.within5, a.files), c.files, pct(c.within2, c.files), pct(c.within5, c.files));
  }
  if (!named.empty()) std::printf("\nnot counted, by what the reader leaves out:\n");
  for (const auto& [feature, files] : named) {
    std::printf("  %.*s\n", static_cast<int>(feature.size()), feature.data());
    for (const auto& [file, diff] : files) std::printf("    %7.3f %%  %s\n", diff * 100, file.c_str());
  }
  if (!keep) fs::remove_all(work, ec);
  return 0;
}

void json_string(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  out += '"';
}

int dxf_report(const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    const std::string text = read_file(f);
    imports::ImportBudget budget;
    const auto pairs = imports::read_dxf_pairs(text, budget);
    const auto shapes = imports::read_dxf_shapes(pairs, budget);
    std::map<std::string, int> counts;
    for (const auto& s : shapes) ++counts[s.entity];
    const auto box = imports::dxf_bounds(shapes);
    std::string line = "{\"file\":";
    json_string(line, f);
    line += ",\"counts\":{";
    bool first = true;
    for (const auto& [type, n] : counts) {
      if (!first) line += ',';
      first = false;
      json_string(line, type);
      line += ':' + std::to_string(n);
    }
    line += "}";
    if (box) {
      char buf[160];
      std::snprintf(buf, sizeof buf, ",\"extents\":[%.17g,%.17g,%.17g,%.17g]", box->x0, box->y0, box->x1, box->y1);
      line += buf;
    }
    if (budget.partial) line += ",\"partial\":true";
    line += "}";
    std::puts(line.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "svg") {
    std::optional<fs::path> keep;
    std::string only;
    for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
      if (args[i] == "--keep") keep = fs::absolute(args[i + 1]);
      else if (args[i] == "--only") only = args[i + 1];
    }
    return svg_report(args[1], keep, only);
  }
  if (args.size() >= 2 && args[0] == "dxf") return dxf_report({args.begin() + 1, args.end()});
  std::fprintf(stderr, "usage: corpus_bench svg CORPUS_DIR [--keep DIR] [--only TEXT]\n"
                       "       corpus_bench dxf FILE...\n");
  return 2;
}
