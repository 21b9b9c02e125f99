#pragma once
// The installed DejaVu files the tests use, a temporary folder per test and
// small byte helpers.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "zarvik-fonts/registry.h"

inline const std::string dejavu_dir = "/usr/share/fonts/truetype/dejavu/";

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> dejavu(const std::string& name) { return file_bytes(dejavu_dir + name); }

inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "kv-fonts-XXXXXX").string();
    path = ::mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  // A copy of an installed DejaVu file in this folder.
  std::string copy(const std::string& dejavu_name, const std::string& as) const {
    std::string to = (path / as).string();
    std::filesystem::copy_file(dejavu_dir + dejavu_name, to, std::filesystem::copy_options::overwrite_existing);
    return to;
  }
};

// Registers a copy of an installed DejaVu file as the family's regular face,
// once per family and test program; the copies live as long as the program.
inline void registered_once(const std::string& family, const std::string& dejavu_name) {
  static TempDir dir;
  static std::set<std::string> done;
  if (!done.insert(family).second) return;
  zarvik_fonts::register_font_file(family, 400, false, dir.copy(dejavu_name, std::to_string(done.size()) + ".ttf"));
}
