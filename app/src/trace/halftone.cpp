/*
 * Runs a halftone job on a picture that arrives as base64 text or is named by its path, and
 * answers with compact JSON. Both jobs obtain the stamp outlines before rendering, and a failure
 * at either stage comes back as the result's error.
 */
#include "app/trace/halftone.h"

#include "app/commands/base64.h"

#include "zarvik-core/base/unicode.h"
#include "zarvik-trace/halftone/render.h"
#include "zarvik-trace/halftone/stamps.h"

namespace trace {
namespace {

kv::Result<std::vector<curve::BezPath>> stamp_set(const halftone::HalftoneOptions& opts,
                                                  const std::optional<halftone::StampSource>& source) {
  // Other patterns get an empty list, so a bad stamp choice cannot fail a job that does not draw
  // shapes.
  if (opts.pattern != halftone::HalftonePattern::shapes) return std::vector<curve::BezPath>{};
  return halftone::stamp_outlines(opts.stamp, source.value_or(halftone::StampSource{}));
}

kv::Result<std::string> as_json(kv::Result<halftone::HalftoneOutput> r) {
  if (!r) return std::move(r).error();
  return json::to_json_compact(r.value());
}

}  // namespace

kv::Result<std::string> halftone_png_job(const std::string& png, const halftone::HalftoneOptions& opts,
                                         const std::optional<halftone::StampSource>& source) {
  std::string_view text = png;
  // Cuts through the last comma: `data:image/png;base64,TQ==` leaves `TQ==`. Base64 has no comma
  // of its own, so bare text passes whole.
  if (auto comma = text.rfind(','); comma != std::string_view::npos) text.remove_prefix(comma + 1);
  auto bytes = base64::decode_strict(unicode::trim(text));
  if (!bytes) return kv::fail("could not read the rendered selection: " + bytes.message());
  KV_TRY(auto stamps, stamp_set(opts, source));
  return as_json(halftone::render_halftone(bytes.value(), opts, stamps));
}

kv::Result<std::string> halftone_image_job(const std::string& path, const halftone::HalftoneOptions& opts,
                                           const std::optional<halftone::StampSource>& source) {
  KV_TRY(auto stamps, stamp_set(opts, source));
  return as_json(halftone::halftone_from_path(path, opts, stamps));
}

}  // namespace trace
