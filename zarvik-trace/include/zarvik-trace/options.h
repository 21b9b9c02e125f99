/*
 * Default member values describe a colour trace in separate layers with spline curves, and the
 * codecs below fix how those values are spelled in JSON: enum values as lower-case words, members
 * under camelCase keys. A TraceOptions is filled first and handed to the trace functions, which
 * answer with a TraceOutput or, for outlines, a ClipOutline. Numbers are stored as they come, so
 * the code that uses an option applies its limits and its unit. A new member or enum value needs
 * its entry in the matching codec as well, or it has no JSON spelling here.
 */
#pragma once
// The tracing panel's choices and the records a trace answers with. The
// reader clamps nothing; every range is the pipeline's.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/json/json.h"

namespace zarvik_trace {

enum class ColorMode { color, binary, alpha, white, centerline };
enum class Layering { separate, layered };
enum class CurveMode { pixel, polygon, spline };

struct TraceOptions {
  ColorMode color_mode = ColorMode::color;
  Layering layering = Layering::separate;
  bool remove_background = true;
  // The centreline mask treats values above 16 as 16 before scaling them to a speck size.
  std::uint64_t filter_speckle = 4;
  CurveMode mode = CurveMode::spline;
  // 0 leaves the number of colours to the quantiser.
  std::uint32_t colors = 0;
  bool denoise = true;
  std::uint32_t max_size = 1000;
  double resample = 1.0;
  std::uint8_t alpha_threshold = 128;
  double offset = 0.0;
  std::uint8_t white_threshold = 240;
  bool blackout = false;
  // Degrees. The centreline fit clamps this to 0..180 and converts it to radians, so 60 becomes
  // about 1.047.
  std::int32_t corner_threshold = 60;
  // Input pixels. The centreline fit limits this to 0..20, divides by the scale and never goes
  // below one working pixel, so 0.5 at scale 1 still fits with a tolerance of 1.
  double accuracy = 0.5;
  double simplify = 0.0;
  bool smooth = true;
  // In the centreline mask 0 means a cut-off chosen by Otsu's method; another value is the cut-off
  // itself.
  std::uint8_t threshold = 0;
  // Input pixels between two stroke ends; 0 joins nothing.
  double join_gaps = 0.0;
};

struct TraceOutput {
  std::string svg;
  std::uint64_t paths = 0;
  std::uint64_t nodes = 0;
  std::vector<std::string> palette;
};

// An outline with the size of the drawing it belongs to.
struct ClipOutline {
  std::string d;
  double width = 0;
  double height = 0;
};

// The options of the cut-out of transparent images: defaults in alpha mode.
inline TraceOptions cutout_options() {
  // Starting from the struct's defaults lets a changed default reach the cut-out too.
  TraceOptions o;
  o.color_mode = ColorMode::alpha;
  return o;
}

}  // namespace zarvik_trace

template <>
struct json::Codec<zarvik_trace::ColorMode> : json::Enum<zarvik_trace::ColorMode> {
  using C = zarvik_trace::ColorMode;
  static constexpr json::Word<C> words[] = {{"color", C::color},
                                            {"binary", C::binary},
                                            {"alpha", C::alpha},
                                            {"white", C::white},
                                            {"centerline", C::centerline}};
};

template <>
struct json::Codec<zarvik_trace::Layering> : json::Enum<zarvik_trace::Layering> {
  using L = zarvik_trace::Layering;
  static constexpr json::Word<L> words[] = {{"separate", L::separate}, {"layered", L::layered}};
};

template <>
struct json::Codec<zarvik_trace::CurveMode> : json::Enum<zarvik_trace::CurveMode> {
  using M = zarvik_trace::CurveMode;
  static constexpr json::Word<M> words[] = {{"pixel", M::pixel}, {"polygon", M::polygon}, {"spline", M::spline}};
};

template <>
struct json::Codec<zarvik_trace::TraceOptions> : json::Record<zarvik_trace::TraceOptions> {
  using T = zarvik_trace::TraceOptions;
  static constexpr std::string_view name = "TraceOptions";
  // The strings are the JSON contract: a member can be renamed in C++ without touching them, while
  // a changed string changes the format.
  static constexpr json::Field fields[] = {
      json::field<&T::color_mode>("colorMode"),
      json::field<&T::layering>("layering"),
      json::field<&T::remove_background>("removeBackground"),
      json::field<&T::filter_speckle>("filterSpeckle"),
      json::field<&T::mode>("mode"),
      json::field<&T::colors>("colors"),
      json::field<&T::denoise>("denoise"),
      json::field<&T::max_size>("maxSize"),
      json::field<&T::resample>("resample"),
      json::field<&T::alpha_threshold>("alphaThreshold"),
      json::field<&T::offset>("offset"),
      json::field<&T::white_threshold>("whiteThreshold"),
      json::field<&T::blackout>("blackout"),
      json::field<&T::corner_threshold>("cornerThreshold"),
      json::field<&T::accuracy>("accuracy"),
      json::field<&T::simplify>("simplify"),
      json::field<&T::smooth>("smooth"),
      json::field<&T::threshold>("threshold"),
      json::field<&T::join_gaps>("joinGaps"),
  };
};

template <>
struct json::Codec<zarvik_trace::TraceOutput> : json::Record<zarvik_trace::TraceOutput> {
  using T = zarvik_trace::TraceOutput;
  static constexpr std::string_view name = "TraceOutput";
  static constexpr json::Field fields[] = {
      json::field<&T::svg>("svg"),
      json::field<&T::paths>("paths"),
      json::field<&T::nodes>("nodes"),
      json::field<&T::palette>("palette"),
  };
};

template <>
struct json::Codec<zarvik_trace::ClipOutline> : json::Record<zarvik_trace::ClipOutline> {
  using T = zarvik_trace::ClipOutline;
  static constexpr std::string_view name = "ClipOutline";
  static constexpr json::Field fields[] = {
      json::field<&T::d>("d"),
      json::field<&T::width>("width"),
      json::field<&T::height>("height"),
  };
};
