/*
 * Describes the model records at compile time so that the generic json::read and json::write can
 * follow one table in both directions. A struct lists its members and which of them must be
 * present, a union its tag key and a word per alternative, an enum a word per value. Reading a
 * whole project starts at Codec<model::Project> and descends through sheets, documents, layers and
 * objects, each member's type picking the next Codec. Nothing here holds state. The keys, the
 * words and the order of the tables are the file format, so changing them changes which files can
 * be read.
 */
#pragma once
// How the document records map to JSON: one table per record, in the
// writer's key order (which is also the array form's element order).
// Include this only where records are read or written as JSON.
#include <span>
#include <string_view>

#include "zarvik-core/json/json.h"
#include "zarvik-core/model/project.h"

namespace json {

// A record without fields (a union variant that carries nothing).
template <class T>
struct EmptyRecord : Record<T> {
  // An array cannot have zero elements in C++, so a record without fields offers an empty span
  // where the others offer an array. Such a record consists of its tag alone, as in
  // {"type":"straight"}.
  static constexpr std::span<const Field> fields{};
};

// A struct whose only member `value` is a tagged variant.
template <class W>
struct Wrapped {
  // Reads straight into the variant, so the wrapper adds no level to the JSON: a TextLayout is
  // {"type":"straight"}, not {"value":{"type":"straight"}}. The member has to be called `value`
  // for this to compile.
  static kv::Status read(Input& in, W& w) { return json::read(in, w.value); }
  // Must stay the mirror of read: a level added on one side alone would give text the other side
  // does not accept.
  static void write(Writer& w, const W& v) { json::write(w, v.value); }
};

// ---- Geometry -----------------------------------------------------------
template <>
struct Codec<model::Point> : Record<model::Point> {
  static constexpr std::string_view name = "Point";
  // Both coordinates must be present although the struct would default them to 0. Since x comes
  // first, the array form is [x, y]; swapping the entries would silently swap the coordinates of
  // points stored that way.
  static constexpr Field fields[] = {field<&model::Point::x>("x", required),
                                     field<&model::Point::y>("y", required)};
};

template <>
struct Codec<model::Color> : Record<model::Color> {
  static constexpr std::string_view name = "Color";
  // Alpha is required as well, so the struct's default of 255 does not stand in for a missing "a":
  // {"r":0,"g":0,"b":0} is refused, and opaque black needs "a":255.
  static constexpr Field fields[] = {
      field<&model::Color::r>("r", required), field<&model::Color::g>("g", required),
      field<&model::Color::b>("b", required), field<&model::Color::a>("a", required)};
};

template <>
struct Codec<model::Anchor> : Record<model::Anchor> {
  static constexpr std::string_view name = "Anchor";
  // A handle is a std::optional, so a missing one stays distinct from a handle that lies at (0,
  // 0). An anchor with only "point" has no handle on either side.
  static constexpr Field fields[] = {field<&model::Anchor::point>("point", required),
                                     field<&model::Anchor::handle_in>("handle_in"),
                                     field<&model::Anchor::handle_out>("handle_out")};
};

template <>
struct Codec<model::SubPath> : Record<model::SubPath> {
  static constexpr std::string_view name = "SubPath";
  // Without "closed" the subpath is open, which is the struct's default. "anchors" has to be
  // there, but this table does not ask for a minimum number of them.
  static constexpr Field fields[] = {field<&model::SubPath::anchors>("anchors", required),
                                     field<&model::SubPath::closed>("closed")};
};

template <>
struct Codec<model::VectorPath> : Record<model::VectorPath> {
  static constexpr std::string_view name = "VectorPath";
  static constexpr Field fields[] = {field<&model::VectorPath::subpaths>("subpaths", required)};
};

// The primitives from here to Arrow mark every field as required. Their structs default sizes to
// 0, so an optional field would let a forgotten key turn into a shape of zero size instead of an
// error.
template <>
struct Codec<model::primitive::Rect> : Record<model::primitive::Rect> {
  using R = model::primitive::Rect;
  static constexpr std::string_view name = "variant Primitive::Rect";
  static constexpr Field fields[] = {field<&R::width>("width", required), field<&R::height>("height", required)};
};

template <>
struct Codec<model::primitive::RoundedRect> : Record<model::primitive::RoundedRect> {
  using R = model::primitive::RoundedRect;
  static constexpr std::string_view name = "variant Primitive::RoundedRect";
  // The table does not relate the radius to the sides: one larger than half the shorter side is
  // read as given.
  static constexpr Field fields[] = {field<&R::width>("width", required), field<&R::height>("height", required),
                                     field<&R::radius>("radius", required)};
};

template <>
struct Codec<model::primitive::Ellipse> : Record<model::primitive::Ellipse> {
  using R = model::primitive::Ellipse;
  static constexpr std::string_view name = "variant Primitive::Ellipse";
  static constexpr Field fields[] = {field<&R::rx>("rx", required), field<&R::ry>("ry", required)};
};

template <>
struct Codec<model::primitive::Line> : Record<model::primitive::Line> {
  using R = model::primitive::Line;
  static constexpr std::string_view name = "variant Primitive::Line";
  static constexpr Field fields[] = {field<&R::start>("start", required), field<&R::end>("end", required)};
};

template <>
struct Codec<model::primitive::Polygon> : Record<model::primitive::Polygon> {
  using R = model::primitive::Polygon;
  static constexpr std::string_view name = "variant Primitive::Polygon";
  // No minimum is stated for `sides`, so code that uses the model can meet 0, 1 or 2 here as well
  // as a real polygon.
  static constexpr Field fields[] = {field<&R::sides>("sides", required), field<&R::radius>("radius", required)};
};

template <>
struct Codec<model::primitive::Star> : Record<model::primitive::Star> {
  using R = model::primitive::Star;
  static constexpr std::string_view name = "variant Primitive::Star";
  // "points" is a count, not a list of coordinates, as in
  // {"kind":"star","points":5,"outer":10,"inner":4}.
  static constexpr Field fields[] = {field<&R::points>("points", required), field<&R::outer>("outer", required),
                                     field<&R::inner>("inner", required)};
};

template <>
struct Codec<model::primitive::Arrow> : Record<model::primitive::Arrow> {
  using R = model::primitive::Arrow;
  static constexpr std::string_view name = "variant Primitive::Arrow";
  // All five members are doubles, so two swapped entries would still compile and read; only the
  // array form would show it, by putting values into the wrong members.
  static constexpr Field fields[] = {
      field<&R::length>("length", required), field<&R::shaft_width>("shaft_width", required),
      field<&R::head_length>("head_length", required), field<&R::head_width>("head_width", required),
      field<&R::head_angle>("head_angle", required)};
};

// The specialization is keyed by the variant's own type, which decltype names, and
// Codec<model::Primitive> below forwards to it through Wrapped. Two wrappers around an identical
// std::variant type would both land here and share this tag and these words.
template <>
struct Codec<decltype(model::Primitive::value)> : Union<decltype(model::Primitive::value)> {
  static constexpr std::string_view name = "Primitive";
  static constexpr std::string_view tag = "kind";
  // Words are matched with the alternatives of Primitive::value by position: index 0 is "rect" and
  // Rect, index 6 is "arrow" and Arrow. A new shape goes at the end of both lists. Inserted
  // earlier, it would renumber those after it, and tags given as numbers would then name other
  // shapes.
  static constexpr std::string_view variants[] = {"rect", "rounded_rect", "ellipse", "line",
                                                  "polygon", "star", "arrow"};
};

template <>
struct Codec<model::Primitive> : Wrapped<model::Primitive> {};

template <>
struct Codec<decltype(model::Geometry::value)> : Union<decltype(model::Geometry::value)> {
  static constexpr std::string_view name = "Geometry";
  // Has to differ from Primitive's tag "kind", because both tags sit in the same flat object:
  // {"type":"primitive","kind":"rect","width":10,"height":5}.
  static constexpr std::string_view tag = "type";
  static constexpr std::string_view variants[] = {"primitive", "path"};
};

// One flat object: "type", then for a primitive "kind" and its fields.
template <>
struct Codec<model::Geometry> {
  // Reading needs no special case for the flat form: "type" selects the alternative, and a
  // Primitive then finds its own "kind" among the keys of the same object.
  static kv::Status read(Input& in, model::Geometry& g) { return json::read(in, g.value); }
  static void write(Writer& w, const model::Geometry& g);
};

// ---- Style --------------------------------------------------------------
template <>
struct Codec<model::StrokeCap> : Enum<model::StrokeCap> {
  // Each word is paired with its value by name, so reordering the enum leaves the meaning of
  // stored words alone, while renaming a word here does not.
  static constexpr Word<model::StrokeCap> words[] = {
      {"butt", model::StrokeCap::Butt}, {"round", model::StrokeCap::Round}, {"square", model::StrokeCap::Square}};
};

template <>
struct Codec<model::StrokeJoin> : Enum<model::StrokeJoin> {
  // "round" is also a word of StrokeCap. They do not clash, since the type of the member being
  // read selects the table.
  static constexpr Word<model::StrokeJoin> words[] = {
      {"miter", model::StrokeJoin::Miter}, {"round", model::StrokeJoin::Round}, {"bevel", model::StrokeJoin::Bevel}};
};

template <>
struct Codec<model::StrokeAlign> : Enum<model::StrokeAlign> {
  static constexpr Word<model::StrokeAlign> words[] = {{"center", model::StrokeAlign::Center},
                                                       {"inside", model::StrokeAlign::Inside},
                                                       {"outside", model::StrokeAlign::Outside}};
};

template <>
struct Codec<model::Role> : Enum<model::Role> {
  // ObjectPlot starts with Role::Cut, so a missing "role" there means the same as "cut".
  static constexpr Word<model::Role> words[] = {
      {"cut", model::Role::Cut}, {"draw", model::Role::Draw}, {"ignore", model::Role::Ignore}};
};

template <>
struct Codec<model::Fill> : Record<model::Fill> {
  static constexpr std::string_view name = "Fill";
  // An empty object is not a fill, as the colour is required; a style without a fill leaves out
  // the "fill" key instead.
  static constexpr Field fields[] = {field<&model::Fill::color>("color", required)};
};

template <>
struct Codec<model::Stroke> : Record<model::Stroke> {
  using R = model::Stroke;
  static constexpr std::string_view name = "Stroke";
  // Only colour and width must be given. A stroke such as
  // {"color":{"r":0,"g":0,"b":0,"a":255},"width":2} takes its cap, join, dash and alignment from
  // the struct's defaults, so changing a default there changes how such files are understood.
  static constexpr Field fields[] = {field<&R::color>("color", required), field<&R::width>("width", required),
                                     field<&R::cap>("cap"), field<&R::join>("join"),
                                     field<&R::dash>("dash"), field<&R::align>("align")};
};

template <>
struct Codec<model::Style> : Record<model::Style> {
  static constexpr std::string_view name = "Style";
  // Neither key is required, so {} is a valid style. Object does require "style" itself, which
  // makes {} the shortest form it can take.
  static constexpr Field fields[] = {field<&model::Style::fill>("fill"), field<&model::Style::stroke>("stroke")};
};

template <>
struct Codec<model::WidthStop> : Record<model::WidthStop> {
  using R = model::WidthStop;
  static constexpr std::string_view name = "WidthStop";
  // Each stop names its subpath, so one flat list can serve a path with several. Whether that
  // subpath exists is not checked by the table.
  static constexpr Field fields[] = {field<&R::subpath>("subpath", required), field<&R::t>("t", required),
                                     field<&R::width>("width", required)};
};

template <>
struct Codec<model::StrokeProfile> : Record<model::StrokeProfile> {
  static constexpr std::string_view name = "StrokeProfile";
  static constexpr Field fields[] = {field<&model::StrokeProfile::stops>("stops")};
};

// ---- Hatch --------------------------------------------------------------
template <>
struct Codec<model::HatchPattern> : Enum<model::HatchPattern> {
  using P = model::HatchPattern;
  // "voronoi" is a word here and also a key in HatchMeta. The two are read independently, so a
  // hatch may carry voronoi settings while its pattern is "lines".
  static constexpr Word<P> words[] = {{"lines", P::Lines},     {"cross", P::Cross},
                                      {"triangle", P::Triangle}, {"wave", P::Wave},
                                      {"voronoi", P::Voronoi},   {"concentric", P::Concentric},
                                      {"continuous", P::Continuous}};
};

template <>
struct Codec<model::VoronoiDraw> : Enum<model::VoronoiDraw> {
  // The spelling "centres" is the stored form, although StrokeAlign uses "center". Making them
  // alike would change the file format.
  static constexpr Word<model::VoronoiDraw> words[] = {{"cells", model::VoronoiDraw::Cells},
                                                       {"centres", model::VoronoiDraw::Centres}};
};

template <>
struct Codec<model::VoronoiMeta> : Record<model::VoronoiMeta> {
  using R = model::VoronoiMeta;
  static constexpr std::string_view name = "VoronoiMeta";
  static constexpr Field fields[] = {
      field<&R::seeds>("seeds"),       field<&R::rng_seed>("rng_seed"), field<&R::relax>("relax"),
      field<&R::min_size>("min_size"), field<&R::max_size>("max_size"), field<&R::round>("round"),
      field<&R::gap>("gap"),           field<&R::clip_to_shape>("clip_to_shape"), field<&R::draw>("draw")};
  // A present `voronoi` starts from its own defaults (seed 0), not from the
  // set a hatch without one holds (seed 1).
  static kv::Status read(Input& in, R& out) {
    // Keys missing from the text leave `out` as it was, so the reset has to come first. For
    // {"gap":2} the seed ends up as 0; without the reset it would stay at the hatch's 1. Resetting
    // after the read would throw away the gap of 2.
    out = R{};
    // The base is named explicitly because this read hides the inherited one, and an unqualified
    // call would recurse without end. Writing needs no change and stays inherited.
    return Record<R>::read(in, out);
  }
};

template <>
struct Codec<model::HatchMeta> : Record<model::HatchMeta> {
  using R = model::HatchMeta;
  static constexpr std::string_view name = "HatchMeta";
  // No key is required, so {} gives a hatch with the struct's defaults. The reset in
  // Codec<model::VoronoiMeta> runs only when "voronoi" is present; when it is absent, the set
  // HatchMeta was built with stays.
  static constexpr Field fields[] = {
      field<&R::pattern>("pattern"), field<&R::spacing>("spacing"), field<&R::angle_deg>("angle_deg"),
      field<&R::color>("color"),     field<&R::width>("width"),     field<&R::role>("role"),
      field<&R::head>("head"),       field<&R::voronoi>("voronoi")};
};

// ---- Text ---------------------------------------------------------------
template <>
struct Codec<model::text_layout::Straight> : EmptyRecord<model::text_layout::Straight> {
  static constexpr std::string_view name = "variant TextLayout::Straight";
};

template <>
struct Codec<model::text_layout::Arc> : Record<model::text_layout::Arc> {
  using R = model::text_layout::Arc;
  static constexpr std::string_view name = "variant TextLayout::Arc";
  // This "align" belongs to the layout and is required, while TextMeta has a separate, optional
  // "align" one level up.
  static constexpr Field fields[] = {field<&R::radius>("radius", required), field<&R::sweep_deg>("sweep_deg", required),
                                     field<&R::align>("align", required), field<&R::flip>("flip"),
                                     field<&R::offset>("offset")};
};

template <>
struct Codec<model::text_layout::Path> : Record<model::text_layout::Path> {
  using R = model::text_layout::Path;
  static constexpr std::string_view name = "variant TextLayout::Path";
  // "align" is the second entry here but the third in Arc, so the array forms of the two layouts
  // are not interchangeable.
  static constexpr Field fields[] = {field<&R::d>("d", required), field<&R::align>("align", required),
                                     field<&R::flip>("flip"), field<&R::offset>("offset")};
};

template <>
struct Codec<decltype(model::TextLayout::value)> : Union<decltype(model::TextLayout::value)> {
  static constexpr std::string_view name = "TextLayout";
  static constexpr std::string_view tag = "type";
  static constexpr std::string_view variants[] = {"straight", "arc", "path"};
};

template <>
struct Codec<model::TextLayout> : Wrapped<model::TextLayout> {};

template <>
struct Codec<model::WarpStyle> : Enum<model::WarpStyle> {
  using W = model::WarpStyle;
  // "arc" is also a layout tag and "wave" a hatch pattern; they stay apart because each type has
  // its own table. Within this one, "arc" and "arch" are two different styles.
  static constexpr Word<W> words[] = {
      {"arc", W::Arc},     {"arc_lower", W::ArcLower}, {"arc_upper", W::ArcUpper}, {"arch", W::Arch},
      {"bulge", W::Bulge}, {"shell_lower", W::ShellLower}, {"shell_upper", W::ShellUpper},
      {"flag", W::Flag},   {"wave", W::Wave},   {"fish", W::Fish},       {"rise", W::Rise},
      {"fisheye", W::Fisheye}, {"inflate", W::Inflate}, {"squeeze", W::Squeeze}, {"twist", W::Twist}};
};

// Having no distortion is an alternative of its own, so it can be stated outright as
// {"type":"none"}.
template <>
struct Codec<model::text_distort::None> : EmptyRecord<model::text_distort::None> {
  static constexpr std::string_view name = "variant TextDistort::None";
};

template <>
struct Codec<model::text_distort::Warp> : Record<model::text_distort::Warp> {
  using R = model::text_distort::Warp;
  static constexpr std::string_view name = "variant TextDistort::Warp";
  // A warp needs its style and bend; the horizontal and vertical amounts may be left out and then
  // keep the struct's values.
  static constexpr Field fields[] = {field<&R::style>("style", required), field<&R::bend>("bend", required),
                                     field<&R::horizontal>("horizontal"), field<&R::vertical>("vertical")};
};

template <>
struct Codec<model::text_distort::Shape> : Record<model::text_distort::Shape> {
  using R = model::text_distort::Shape;
  static constexpr std::string_view name = "variant TextDistort::Shape";
  static constexpr Field fields[] = {field<&R::d>("d", required), field<&R::margin>("margin")};
};

template <>
struct Codec<decltype(model::TextDistort::value)> : Union<decltype(model::TextDistort::value)> {
  static constexpr std::string_view name = "TextDistort";
  static constexpr std::string_view tag = "type";
  static constexpr std::string_view variants[] = {"none", "warp", "shape"};
};

template <>
struct Codec<model::TextDistort> : Wrapped<model::TextDistort> {};

template <>
struct Codec<model::TextMeta> : Record<model::TextMeta> {
  using R = model::TextMeta;
  static constexpr std::string_view name = "TextMeta";
  // Content, family and size are the minimum. "layout" and "distort" each hold an object with its
  // own "type" tag, so the two tags do not meet. A new key belongs after "distort", since an
  // earlier place would shift the elements of the array form.
  static constexpr Field fields[] = {
      field<&R::content>("content", required), field<&R::family>("family", required),
      field<&R::size>("size", required),       field<&R::weight>("weight"),
      field<&R::italic>("italic"),             field<&R::tracking>("tracking"),
      field<&R::kerning>("kerning"),           field<&R::leading>("leading"),
      field<&R::align>("align"),               field<&R::layout>("layout"),
      field<&R::width>("width"),               field<&R::slant>("slant"),
      field<&R::distort>("distort")};
};

// ---- Attachments --------------------------------------------------------
template <>
struct Codec<model::ObjectPlot> : Record<model::ObjectPlot> {
  using R = model::ObjectPlot;
  static constexpr std::string_view name = "ObjectPlot";
  // Head, force, speed and passes are std::optional, so a given 0 stays distinct from a value left
  // to the plot job. An empty object reads as the role Cut with all four unset.
  static constexpr Field fields[] = {field<&R::role>("role"), field<&R::head>("head"), field<&R::force>("force"),
                                     field<&R::speed>("speed"), field<&R::passes>("passes")};
};

template <>
struct Codec<model::ImageRef> : Record<model::ImageRef> {
  using R = model::ImageRef;
  static constexpr std::string_view name = "ImageRef";
  // To this table `href` is plain text: its form is not checked, nor is the size compared with the
  // picture it holds.
  static constexpr Field fields[] = {field<&R::href>("href", required), field<&R::width>("width", required),
                                     field<&R::height>("height", required)};
};

template <>
struct Codec<model::ExtrudeMeta> : Record<model::ExtrudeMeta> {
  using R = model::ExtrudeMeta;
  static constexpr std::string_view name = "ExtrudeMeta";
  // omit_empty keeps the two legacy angles out of the text once loading has cleared them, while a
  // file that still has them can be read.
  static constexpr Field fields[] = {field<&R::depth>("depth"), field<&R::shaded>("shaded"),
                                     field<&R::legacy_rot_x>("legacy_rot_x", omit_empty),
                                     field<&R::legacy_rot_y>("legacy_rot_y", omit_empty)};
};

template <>
struct Codec<model::shadow_kind::Drop> : Record<model::shadow_kind::Drop> {
  using R = model::shadow_kind::Drop;
  static constexpr std::string_view name = "variant ShadowKind::Drop";
  // The struct's default of (6, 6) does not fill in missing keys: {"type":"drop"} alone is
  // refused. It applies only where ShadowMeta has no "kind" at all.
  static constexpr Field fields[] = {field<&R::dx>("dx", required), field<&R::dy>("dy", required)};
};

template <>
struct Codec<model::shadow_kind::Block> : Record<model::shadow_kind::Block> {
  using R = model::shadow_kind::Block;
  static constexpr std::string_view name = "variant ShadowKind::Block";
  static constexpr Field fields[] = {field<&R::dx>("dx", required), field<&R::dy>("dy", required)};
};

template <>
struct Codec<model::shadow_kind::Cast> : Record<model::shadow_kind::Cast> {
  using R = model::shadow_kind::Cast;
  static constexpr std::string_view name = "variant ShadowKind::Cast";
  // Even `mirror` must be present, though the struct has false for it:
  // {"type":"cast","skew_deg":20,"length":1} is refused.
  static constexpr Field fields[] = {field<&R::skew_deg>("skew_deg", required), field<&R::length>("length", required),
                                     field<&R::mirror>("mirror", required)};
};

template <>
struct Codec<decltype(model::ShadowKind::value)> : Union<decltype(model::ShadowKind::value)> {
  static constexpr std::string_view name = "ShadowKind";
  static constexpr std::string_view tag = "type";
  static constexpr std::string_view variants[] = {"drop", "block", "cast"};
};

template <>
struct Codec<model::ShadowKind> : Wrapped<model::ShadowKind> {};

template <>
struct Codec<model::ShadowMeta> : Record<model::ShadowMeta> {
  using R = model::ShadowMeta;
  static constexpr std::string_view name = "ShadowMeta";
  // "kind" is an ordinary key here, and its value is an object tagged with "type", as in
  // {"kind":{"type":"block","dx":3,"dy":3}}. With {} the variant holds its first alternative,
  // which gives a drop shadow of (6, 6).
  static constexpr Field fields[] = {field<&R::kind>("kind"), field<&R::color>("color"),
                                     field<&R::expand>("expand"), field<&R::round>("round")};
};

template <>
struct Codec<model::origin_kind::Drawn> : Record<model::origin_kind::Drawn> {
  static constexpr std::string_view name = "variant Origin::Drawn";
  // Required because journal::origin_label builds "drawn:<tool>" from it.
  static constexpr Field fields[] = {field<&model::origin_kind::Drawn::tool>("tool", required)};
};

template <>
struct Codec<model::origin_kind::Text> : EmptyRecord<model::origin_kind::Text> {
  static constexpr std::string_view name = "variant Origin::Text";
};

template <>
struct Codec<model::origin_kind::Imported> : Record<model::origin_kind::Imported> {
  using R = model::origin_kind::Imported;
  static constexpr std::string_view name = "variant Origin::Imported";
  // The format goes into the label "imported:<format>" and must be known; the source and its hash
  // may be missing.
  static constexpr Field fields[] = {field<&R::format>("format", required), field<&R::source>("source"),
                                     field<&R::hash>("hash")};
};

template <>
struct Codec<model::origin_kind::Traced> : Record<model::origin_kind::Traced> {
  using R = model::origin_kind::Traced;
  static constexpr std::string_view name = "variant Origin::Traced";
  static constexpr Field fields[] = {field<&R::source>("source"), field<&R::hash>("hash")};
};

template <>
struct Codec<model::origin_kind::Library> : Record<model::origin_kind::Library> {
  using R = model::origin_kind::Library;
  static constexpr std::string_view name = "variant Origin::Library";
  static constexpr Field fields[] = {field<&R::title>("title", required), field<&R::id>("id"),
                                     field<&R::hash>("hash")};
};

template <>
struct Codec<model::origin_kind::Image> : Record<model::origin_kind::Image> {
  using R = model::origin_kind::Image;
  static constexpr std::string_view name = "variant Origin::Image";
  // Has the same keys as Traced but stays a separate type, because the alternative's position in
  // the variant is what decides the tag word.
  static constexpr Field fields[] = {field<&R::source>("source"), field<&R::hash>("hash")};
};

template <>
struct Codec<decltype(model::Origin::value)> : Union<decltype(model::Origin::value)> {
  static constexpr std::string_view name = "Origin";
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view variants[] = {"drawn", "text", "imported", "traced", "library", "image"};
};

template <>
struct Codec<model::Origin> : Wrapped<model::Origin> {};

template <>
struct Codec<model::Object> : Record<model::Object> {
  using R = model::Object;
  static constexpr std::string_view name = "Object";
  // The five required members come first, so the array form can start with them: index 0 is the id
  // and index 4 the style. Further members belong after "origin", because one inserted earlier
  // would move the elements behind it.
  static constexpr Field fields[] = {
      field<&R::id>("id", required),
      field<&R::name>("name", required),
      field<&R::transform>("transform", required),
      field<&R::geometry>("geometry", required),
      field<&R::style>("style", required),
      field<&R::visible>("visible"),
      field<&R::locked>("locked"),
      field<&R::text>("text"),
      field<&R::image>("image"),
      field<&R::plot>("plot"),
      field<&R::stroke_profile>("stroke_profile"),
      field<&R::extrude>("extrude"),
      field<&R::shadow>("shadow"),
      field<&R::hatch>("hatch"),
      field<&R::opacity>("opacity"),
      field<&R::origin>("origin")};
};

// ---- Settings and journal -----------------------------------------------
template <>
struct Codec<model::guide::Horizontal> : Record<model::guide::Horizontal> {
  static constexpr std::string_view name = "variant Guide::Horizontal";
  static constexpr Field fields[] = {field<&model::guide::Horizontal::pos>("pos", required)};
};

template <>
struct Codec<model::guide::Vertical> : Record<model::guide::Vertical> {
  static constexpr std::string_view name = "variant Guide::Vertical";
  // Has the same single key as Horizontal; in the text only the tag, "h" or "v", tells the two
  // apart.
  static constexpr Field fields[] = {field<&model::guide::Vertical::pos>("pos", required)};
};

// Not the primitive of the same name: that one is stored with "start" and "end", this one with "a"
// and "b".
template <>
struct Codec<model::guide::Line> : Record<model::guide::Line> {
  static constexpr std::string_view name = "variant Guide::Line";
  static constexpr Field fields[] = {field<&model::guide::Line::a>("a", required),
                                     field<&model::guide::Line::b>("b", required)};
};

template <>
struct Codec<decltype(model::Guide::value)> : Union<decltype(model::Guide::value)> {
  static constexpr std::string_view name = "Guide";
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view variants[] = {"h", "v", "line"};
};

template <>
struct Codec<model::Guide> : Wrapped<model::Guide> {};

template <>
struct Codec<model::ViewSettings> : Record<model::ViewSettings> {
  using R = model::ViewSettings;
  static constexpr std::string_view name = "ViewSettings";
  // Every key is optional, so {} is a view with the struct's defaults. The camera values stored
  // here are where the legacy rotation of ExtrudeMeta ends up after loading.
  static constexpr Field fields[] = {
      field<&R::show_grid>("show_grid"),           field<&R::snap_to_grid>("snap_to_grid"),
      field<&R::snap_to_guides>("snap_to_guides"), field<&R::snap_to_centers>("snap_to_centers"),
      field<&R::show_3d>("show_3d"),               field<&R::cam_tilt>("cam_tilt"),
      field<&R::cam_turn>("cam_turn"),             field<&R::cam_pivot>("cam_pivot"),
      field<&R::grid_style>("grid_style"),         field<&R::grid_factor>("grid_factor"),
      field<&R::guides>("guides")};
};

template <>
struct Codec<model::RegMarkSettings> : Record<model::RegMarkSettings> {
  using R = model::RegMarkSettings;
  static constexpr std::string_view name = "RegMarkSettings";
  // This "origin" is a setting of the marks and is unrelated to the tagged "origin" record of an
  // Object.
  static constexpr Field fields[] = {
      field<&R::enabled>("enabled"),     field<&R::shape>("shape"),
      field<&R::offset>("offset"),       field<&R::thickness>("thickness"),
      field<&R::origin>("origin"),       field<&R::placement>("placement"),
      field<&R::swap_dims>("swap_dims"), field<&R::fsize_source>("fsize_source"),
      field<&R::marker_orient>("marker_orient")};
};

template <>
struct Codec<model::DocSettings> : Record<model::DocSettings> {
  using R = model::DocSettings;
  static constexpr std::string_view name = "DocSettings";
  static constexpr Field fields[] = {field<&R::unit>("unit"), field<&R::reg_marks>("reg_marks"),
                                     field<&R::show_margins>("show_margins")};
};

template <>
struct Codec<model::EntryKind> : Enum<model::EntryKind> {
  using K = model::EntryKind;
  static constexpr Word<K> words[] = {
      {"start", K::Start}, {"edit", K::Edit}, {"undo", K::Undo}, {"redo", K::Redo}, {"stop", K::Stop}};
};

template <>
struct Codec<model::Entry> : Record<model::Entry> {
  using R = model::Entry;
  static constexpr std::string_view name = "Entry";
  // Missing values are errors rather than zeros, because chain_hash covers the entry's content and
  // a made-up 0 would look like a broken chain. Only an empty `origins` is left out, and it reads
  // back as empty. The table does not verify `hash`; first_broken does.
  static constexpr Field fields[] = {
      field<&R::seq>("seq", required),         field<&R::kind>("kind", required),
      field<&R::at>("at", required),           field<&R::sheet>("sheet", required),
      field<&R::objects>("objects", required), field<&R::added>("added", required),
      field<&R::removed>("removed", required), field<&R::changed>("changed", required),
      field<&R::origins>("origins", omit_empty), field<&R::doc>("doc", required),
      field<&R::hash>("hash", required)};
};

template <>
struct Codec<model::Frame> : Record<model::Frame> {
  using R = model::Frame;
  static constexpr std::string_view name = "Frame";
  // thin_frames drops frames from the list, so a frame carries its own seq instead of relying on
  // its position.
  static constexpr Field fields[] = {field<&R::seq>("seq", required), field<&R::entry>("entry", required),
                                     field<&R::image>("image", required)};
};

template <>
struct Codec<model::Journal> : Record<model::Journal> {
  using R = model::Journal;
  static constexpr std::string_view name = "Journal";
  // An empty object reads as a disabled journal of version 1 with no entries and 20 for
  // `frame_every`. The version is an input of chain_hash, so altering it on load would make stored
  // hashes fail.
  static constexpr Field fields[] = {field<&R::version>("version"), field<&R::enabled>("enabled"),
                                     field<&R::entries>("entries"), field<&R::frames>("frames", omit_empty),
                                     field<&R::frame_every>("frame_every")};
};

// ---- Containers ---------------------------------------------------------
template <>
struct Codec<model::Layer> : Record<model::Layer> {
  using R = model::Layer;
  static constexpr std::string_view name = "Layer";
  // The rule that a layer which is not a group holds exactly one object is not enforced by
  // reading; make_layers_regular establishes it afterwards.
  static constexpr Field fields[] = {field<&R::id>("id", required),     field<&R::name>("name", required),
                                     field<&R::visible>("visible"),     field<&R::locked>("locked"),
                                     field<&R::opacity>("opacity"),     field<&R::is_group>("is_group"),
                                     field<&R::objects>("objects")};
};

template <>
struct Codec<model::Document> : Record<model::Document> {
  using R = model::Document;
  static constexpr std::string_view name = "Document";
  // `next_id` is required because make_layers_regular numbers new layers from it, and a default
  // could repeat ids already in use. That it lies above the ids in the layers is not checked here.
  static constexpr Field fields[] = {field<&R::width>("width", required), field<&R::height>("height", required),
                                     field<&R::background>("background"), field<&R::layers>("layers", required),
                                     field<&R::next_id>("next_id", required)};
};

template <>
struct Codec<model::Sheet> : Record<model::Sheet> {
  static constexpr std::string_view name = "Sheet";
  static constexpr Field fields[] = {field<&model::Sheet::name>("name", required),
                                     field<&model::Sheet::doc>("doc", required)};
};

template <>
struct Codec<model::Project> : Record<model::Project> {
  using R = model::Project;
  static constexpr std::string_view name = "Project";
  // Only "sheets" is required. The older form, with one document at the root, lacks that key and
  // therefore does not read as a Project; it has to be read as a Document.
  static constexpr Field fields[] = {field<&R::korvantile>("korvantile"), field<&R::active>("active"),
                                     field<&R::view>("view"),             field<&R::settings>("settings"),
                                     field<&R::journal>("journal"),       field<&R::sheets>("sheets", required)};
};

}  // namespace json
