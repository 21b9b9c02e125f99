// Font files as the text commands meet them: a registered file (a downloaded
// web font) whose family is then set as text in outlines.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../targets.h"
#include "zarvik-fonts/layout.h"
#include "zarvik-fonts/registry.h"

namespace fuzz {

namespace {

// The file the fuzzed bytes go through, removed when the run ends.
struct FontFile {
  std::string path = "/tmp/kv-fuzz-font-" + std::to_string(getpid()) + ".ttf";
  ~FontFile() { std::remove(path.c_str()); }
};

}  // namespace

int font_file(const std::uint8_t* data, std::size_t size) {
  static const FontFile file;
  const std::string& path = file.path;
  static const std::string family = "Fuzz Font File";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  zarvik_fonts::register_font_file(family, 400, false, path);
  zarvik_fonts::TextReq req;
  req.text = "Ag fi\n\xc3\xa9\xe2\x82\xac";
  req.family = family;
  req.size = 24;
  (void)zarvik_fonts::text_to_paths(req);
  zarvik_fonts::evict_family(family);
  return 0;
}

}  // namespace fuzz
