// Command arguments through the real decoder, with the kinds of keys the
// commands read: paths, byte lists, plot options, favicon records.
#include "../targets.h"
#include "app/commands/args.h"
#include "app/files/favicon_json.h"
#include "zarvik-plot/options_json.h"

namespace fuzz {

int command_args(const std::uint8_t* data, std::size_t size) {
  command::Payload payload;
  payload.json = std::string(text_of(data, size));
  args::Decoder d("fuzz", payload);
  (void)d.path("path");
  (void)d.optional_path("dir");
  (void)d.byte_list("bytes");
  (void)d.optional_byte_list("png");
  (void)d.optional<zarvik_plot::PlotOptions>("options");
  (void)d.optional<std::vector<std::uint64_t>>("only");
  (void)d.optional<std::vector<favicon::IconPng>>("icons");
  (void)d.optional<favicon::FaviconMeta>("meta");
  return 0;
}

}  // namespace fuzz
