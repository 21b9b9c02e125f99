#pragma once
// One entry point per reader, shared by the libFuzzer targets and the replay
// test: each takes arbitrary bytes and must never crash, hang or leak. An
// entry may trap where a read result breaks a promise of its reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

int project(const std::uint8_t* data, std::size_t size);
int svg_path(const std::uint8_t* data, std::size_t size);
int svg_import(const std::uint8_t* data, std::size_t size);
int machine_profile(const std::uint8_t* data, std::size_t size);
int plot_job(const std::uint8_t* data, std::size_t size);
int command_args(const std::uint8_t* data, std::size_t size);
int pdf(const std::uint8_t* data, std::size_t size);
int eps(const std::uint8_t* data, std::size_t size);
int ai(const std::uint8_t* data, std::size_t size);
int dxf(const std::uint8_t* data, std::size_t size);
int mesh(const std::uint8_t* data, std::size_t size);
int inflate(const std::uint8_t* data, std::size_t size);
int image(const std::uint8_t* data, std::size_t size);
int trace_options(const std::uint8_t* data, std::size_t size);
int halftone_options(const std::uint8_t* data, std::size_t size);
int font_file(const std::uint8_t* data, std::size_t size);
int webfont_catalog(const std::uint8_t* data, std::size_t size);
int library_manifest(const std::uint8_t* data, std::size_t size);
int library_artwork(const std::uint8_t* data, std::size_t size);
int print_args(const std::uint8_t* data, std::size_t size);

struct Target {
  std::string_view name;  // also the folder of its corpus and regressions
  Entry entry;
};

inline constexpr Target kTargets[] = {
    {"project", project},
    {"svg_path", svg_path},
    {"svg_import", svg_import},
    {"machine_profile", machine_profile},
    {"plot_job", plot_job},
    {"command_args", command_args},
    {"pdf", pdf},
    {"eps", eps},
    {"ai", ai},
    {"dxf", dxf},
    {"mesh", mesh},
    {"inflate", inflate},
    {"image", image},
    {"trace_options", trace_options},
    {"halftone_options", halftone_options},
    {"font_file", font_file},
    {"webfont_catalog", webfont_catalog},
    {"library_manifest", library_manifest},
    {"library_artwork", library_artwork},
    {"print_args", print_args},
};

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
