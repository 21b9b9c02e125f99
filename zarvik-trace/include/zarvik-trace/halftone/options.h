/*
 * Plain settings and result records, each followed by a JSON codec that ties enumerators to words
 * or members to keys. A render starts from a HalftoneOptions whose members all have defaults,
 * passes it through sanitize_options, and hands the clean copy to the chosen pattern. One options
 * record serves all patterns, so several members are shared between them. A new member or
 * enumerator has to be added both to its type and to the codec table below, because nothing here
 * checks that the two agree.
 */
#pragma once
// The line-art renderer's settings, the stamp source of the shapes pattern
// and the answer of both halftone commands. Readers clamp nothing; the
// renderer sanitises its own copy before it reads any number.
#include <cstdint>
#include <string>
#include <vector>

#include "zarvik-core/json/json.h"

namespace halftone {

enum class HalftonePattern {
  shapes, hatch, density, squiggle, scribble, spiral, sketch, flow,
  stipple, cells, dashes, triangles, tree, tour, vexel
};
// Selects how the shapes pattern places its cells; the weighted point placer is called for scatter
// alone.
enum class StampLayout { quadtree, grid, scatter };
// text and custom have no built-in outline: builtin_stamp returns an empty path for them, and the
// outlines passed with the call are used instead.
enum class StampShape { circle, square, diamond, triangle, hexagon, star, plus, text, custom };
enum class VexelFill { hatch, crosshatch, concentric, flat };

// Lengths are document pixels, angles degrees, darkness 0 (white) to 1.
// The field order is the positional (array) form's order.
struct HalftoneOptions {
  HalftonePattern pattern = HalftonePattern::shapes;
  StampLayout layout = StampLayout::quadtree;
  StampShape stamp = StampShape::circle;
  std::uint32_t max_size = 600;
  double gamma = 1;
  bool invert = false;
  double line_width = 1;
  // Together with gamma and feather this acts while the darkness field is built, so a change here
  // reaches every pattern that reads the field.
  double threshold = 0;
  double feather = 0.1;
  double cell = 16;
  // A quadtree cell splits while wider than twice this. At a working scale of 1, a root of 48 with
  // the default 4 can go to 24, 12 and 6, and stops there because 6 is not above 8.
  double min_cell = 4;
  double max_cell = 48;
  // Compared with the spread of darkness inside a quadtree cell: an even area has spread 0 and
  // stays whole, and a larger value gives fewer, bigger cells.
  double detail = 0.04;
  double coverage = 0.95;
  std::uint32_t rings = 2;
  // Shared by the turned grid, the dashes and the line patterns. The flow code keeps its angles in
  // radians, so degrees must be converted on the way there.
  double angle = 0;
  double jitter = 0;
  bool interleave = false;
  double random_angle = 0;
  std::uint32_t levels = 4;
  // Scaled to working pixels and held to at least 1.5 by line_pitch: 8 at scale 0.5 gives 4, while
  // at scale 0.1 the 0.8 becomes 1.5.
  double spacing = 8;
  double amplitude = 4;
  double frequency = 1;
  bool link_ends = false;
  double spread = 4;
  double swirl = 200;
  double turn = 180;
  // A weight from 0 to 1; at 0 the contour direction has no influence and the pattern's own angle
  // is returned unchanged.
  double edge_power = 0;
  double segment = 12;
  std::uint32_t tests = 24;
  std::uint32_t run = 40;
  std::uint32_t segments = 6000;
  double erase = 0.25;
  bool curves = false;
  // Length on black; white gets 0.3 of it, so the default runs from 8 down to 2.4.
  double dash = 8;
  std::uint32_t passes = 3;
  std::uint32_t count = 3000;
  // Sanitising keeps any value, 0 included. In the flow pattern it selects the noise and no
  // generator is drawn from.
  std::uint64_t rng_seed = 1;
  std::uint32_t relax = 6;
  double dot_size = 2;
  VexelFill fill = VexelFill::hatch;
  double smooth = 4;
  double min_region = 16;
  bool outline = true;
  bool colors = false;
  bool paper = true;
  double oversample = 1;
};

// Every number finite and inside its range; a non-finite float takes its
// default rather than a bound. Enumerations, booleans and the seed are kept.
HalftoneOptions sanitize_options(const HalftoneOptions& in);

// What the shapes pattern draws with when `stamp` is text or custom.
struct StampSource {
  // Yields one outline per drawn letter, so the outline count can be lower than the character
  // count.
  std::string text;
  std::string family;
  std::uint16_t weight = 0;  // 0: regular
  bool italic = false;
  // An entry without geometry contributes no outline, so outlines cannot be matched to entries by
  // index.
  std::vector<std::string> svgs;  // one SVG document per selected object
};

struct HalftoneOutput {
  std::string svg;
  // Counts moves, while nodes counts moves and lines: a single two-point dash adds 1 stroke and 2
  // nodes. Records with empty path data add nothing.
  std::uint64_t strokes = 0;
  std::uint64_t nodes = 0;
};

}  // namespace halftone

template <>
struct json::Codec<halftone::HalftonePattern> : json::Enum<halftone::HalftonePattern> {
  using P = halftone::HalftonePattern;
  // The array takes its length from the list, so an enumerator left out still compiles but has no
  // word.
  static constexpr json::Word<P> words[] = {
      {"shapes", P::shapes},     {"hatch", P::hatch},   {"density", P::density}, {"squiggle", P::squiggle},
      {"scribble", P::scribble}, {"spiral", P::spiral}, {"sketch", P::sketch},   {"flow", P::flow},
      {"stipple", P::stipple},   {"cells", P::cells},   {"dashes", P::dashes},   {"triangles", P::triangles},
      {"tree", P::tree},         {"tour", P::tour},     {"vexel", P::vexel}};
};

template <>
struct json::Codec<halftone::StampLayout> : json::Enum<halftone::StampLayout> {
  using L = halftone::StampLayout;
  static constexpr json::Word<L> words[] = {{"quadtree", L::quadtree}, {"grid", L::grid}, {"scatter", L::scatter}};
};

template <>
struct json::Codec<halftone::StampShape> : json::Enum<halftone::StampShape> {
  using S = halftone::StampShape;
  static constexpr json::Word<S> words[] = {{"circle", S::circle}, {"square", S::square},   {"diamond", S::diamond},
                                            {"triangle", S::triangle}, {"hexagon", S::hexagon}, {"star", S::star},
                                            {"plus", S::plus},     {"text", S::text},       {"custom", S::custom}};
};

template <>
struct json::Codec<halftone::VexelFill> : json::Enum<halftone::VexelFill> {
  using F = halftone::VexelFill;
  static constexpr json::Word<F> words[] = {
      {"hatch", F::hatch}, {"crosshatch", F::crosshatch}, {"concentric", F::concentric}, {"flat", F::flat}};
};

template <>
struct json::Codec<halftone::HalftoneOptions> : json::Record<halftone::HalftoneOptions> {
  using T = halftone::HalftoneOptions;
  static constexpr std::string_view name = "HalftoneOptions";
  // Order matters as much as the keys: pattern is position 0, gamma 4 and invert 5, so a member
  // inserted after gamma would shift invert and everything behind it for callers using the array
  // form. The key strings are separate from the member names, so renaming a member leaves the JSON
  // unchanged.
  static constexpr json::Field fields[] = {
      json::field<&T::pattern>("pattern"),        json::field<&T::layout>("layout"),
      json::field<&T::stamp>("stamp"),            json::field<&T::max_size>("maxSize"),
      json::field<&T::gamma>("gamma"),            json::field<&T::invert>("invert"),
      json::field<&T::line_width>("lineWidth"),   json::field<&T::threshold>("threshold"),
      json::field<&T::feather>("feather"),        json::field<&T::cell>("cell"),
      json::field<&T::min_cell>("minCell"),       json::field<&T::max_cell>("maxCell"),
      json::field<&T::detail>("detail"),          json::field<&T::coverage>("coverage"),
      json::field<&T::rings>("rings"),            json::field<&T::angle>("angle"),
      json::field<&T::jitter>("jitter"),          json::field<&T::interleave>("interleave"),
      json::field<&T::random_angle>("randomAngle"), json::field<&T::levels>("levels"),
      json::field<&T::spacing>("spacing"),        json::field<&T::amplitude>("amplitude"),
      json::field<&T::frequency>("frequency"),    json::field<&T::link_ends>("linkEnds"),
      json::field<&T::spread>("spread"),          json::field<&T::swirl>("swirl"),
      json::field<&T::turn>("turn"),              json::field<&T::edge_power>("edgePower"),
      json::field<&T::segment>("segment"),        json::field<&T::tests>("tests"),
      json::field<&T::run>("run"),                json::field<&T::segments>("segments"),
      json::field<&T::erase>("erase"),            json::field<&T::curves>("curves"),
      json::field<&T::dash>("dash"),              json::field<&T::passes>("passes"),
      json::field<&T::count>("count"),            json::field<&T::rng_seed>("rngSeed"),
      json::field<&T::relax>("relax"),            json::field<&T::dot_size>("dotSize"),
      json::field<&T::fill>("fill"),              json::field<&T::smooth>("smooth"),
      json::field<&T::min_region>("minRegion"),   json::field<&T::outline>("outline"),
      json::field<&T::colors>("colors"),          json::field<&T::paper>("paper"),
      json::field<&T::oversample>("oversample"),
  };
};

template <>
struct json::Codec<halftone::StampSource> : json::Record<halftone::StampSource> {
  using T = halftone::StampSource;
  static constexpr std::string_view name = "StampSource";
  static constexpr json::Field fields[] = {
      json::field<&T::text>("text"),     json::field<&T::family>("family"), json::field<&T::weight>("weight"),
      json::field<&T::italic>("italic"), json::field<&T::svgs>("svgs"),
  };
};

template <>
struct json::Codec<halftone::HalftoneOutput> : json::Record<halftone::HalftoneOutput> {
  using T = halftone::HalftoneOutput;
  static constexpr std::string_view name = "HalftoneOutput";
  static constexpr json::Field fields[] = {
      json::field<&T::svg>("svg"),
      json::field<&T::strokes>("strokes"),
      json::field<&T::nodes>("nodes"),
  };
};
