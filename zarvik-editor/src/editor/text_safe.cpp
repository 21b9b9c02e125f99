/*
 * Tells whether a document or a single object would come back unchanged from its JSON text, by
 * walking down through its members with no text written or read. A record is taken apart by
 * members into a tuple of references, sized by its kMembers entry, and the keeps overload matching
 * each member's type goes further down. Only a double or a string can turn the answer to false,
 * and one such value decides it for the whole tree. The walk's shape is settled at compile time,
 * so a record type it does not know stops the build.
 */
#include "editor/text_safe.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "zarvik-core/base/unicode.h"

namespace editor {
namespace {

// Every record's member count: a member added to a record and not here
// stops the build at the structured binding below.
template <class T>
constexpr std::size_t kMembers = 0;
template <> constexpr std::size_t kMembers<model::Point> = 2;
template <> constexpr std::size_t kMembers<model::Anchor> = 3;
template <> constexpr std::size_t kMembers<model::SubPath> = 2;
template <> constexpr std::size_t kMembers<model::VectorPath> = 1;
template <> constexpr std::size_t kMembers<model::primitive::Rect> = 2;
template <> constexpr std::size_t kMembers<model::primitive::RoundedRect> = 3;
template <> constexpr std::size_t kMembers<model::primitive::Ellipse> = 2;
template <> constexpr std::size_t kMembers<model::primitive::Line> = 2;
template <> constexpr std::size_t kMembers<model::primitive::Polygon> = 2;
template <> constexpr std::size_t kMembers<model::primitive::Star> = 3;
template <> constexpr std::size_t kMembers<model::primitive::Arrow> = 5;
template <> constexpr std::size_t kMembers<model::Primitive> = 1;
template <> constexpr std::size_t kMembers<model::Geometry> = 1;
template <> constexpr std::size_t kMembers<model::Fill> = 1;
template <> constexpr std::size_t kMembers<model::Stroke> = 6;
template <> constexpr std::size_t kMembers<model::Style> = 2;
template <> constexpr std::size_t kMembers<model::WidthStop> = 3;
template <> constexpr std::size_t kMembers<model::StrokeProfile> = 1;
template <> constexpr std::size_t kMembers<model::VoronoiMeta> = 9;
template <> constexpr std::size_t kMembers<model::HatchMeta> = 8;
template <> constexpr std::size_t kMembers<model::text_layout::Arc> = 5;
template <> constexpr std::size_t kMembers<model::text_layout::Path> = 4;
template <> constexpr std::size_t kMembers<model::TextLayout> = 1;
template <> constexpr std::size_t kMembers<model::text_distort::Warp> = 4;
template <> constexpr std::size_t kMembers<model::text_distort::Shape> = 2;
template <> constexpr std::size_t kMembers<model::TextDistort> = 1;
template <> constexpr std::size_t kMembers<model::TextMeta> = 13;
template <> constexpr std::size_t kMembers<model::ObjectPlot> = 5;
template <> constexpr std::size_t kMembers<model::ImageRef> = 3;
template <> constexpr std::size_t kMembers<model::ExtrudeMeta> = 4;
template <> constexpr std::size_t kMembers<model::shadow_kind::Drop> = 2;
template <> constexpr std::size_t kMembers<model::shadow_kind::Block> = 2;
template <> constexpr std::size_t kMembers<model::shadow_kind::Cast> = 3;
template <> constexpr std::size_t kMembers<model::ShadowKind> = 1;
template <> constexpr std::size_t kMembers<model::ShadowMeta> = 4;
template <> constexpr std::size_t kMembers<model::origin_kind::Drawn> = 1;
template <> constexpr std::size_t kMembers<model::origin_kind::Imported> = 3;
template <> constexpr std::size_t kMembers<model::origin_kind::Traced> = 2;
template <> constexpr std::size_t kMembers<model::origin_kind::Library> = 3;
template <> constexpr std::size_t kMembers<model::origin_kind::Image> = 2;
template <> constexpr std::size_t kMembers<model::Origin> = 1;
template <> constexpr std::size_t kMembers<model::Object> = 16;
template <> constexpr std::size_t kMembers<model::Layer> = 7;
template <> constexpr std::size_t kMembers<model::Document> = 5;

// The bindings name the members of r itself, so the tuple holds references and copies nothing; it
// may be used only while r lives. A model::Point, with N = 2, gives a tuple of two references.
template <std::size_t N, class T>
auto members(const T& r) {
  if constexpr (N == 1) { const auto& [a] = r; return std::tie(a); }
  else if constexpr (N == 2) { const auto& [a, b] = r; return std::tie(a, b); }
  else if constexpr (N == 3) { const auto& [a, b, c] = r; return std::tie(a, b, c); }
  else if constexpr (N == 4) { const auto& [a, b, c, d] = r; return std::tie(a, b, c, d); }
  else if constexpr (N == 5) { const auto& [a, b, c, d, e] = r; return std::tie(a, b, c, d, e); }
  else if constexpr (N == 6) { const auto& [a, b, c, d, e, f] = r; return std::tie(a, b, c, d, e, f); }
  else if constexpr (N == 7) { const auto& [a, b, c, d, e, f, g] = r; return std::tie(a, b, c, d, e, f, g); }
  else if constexpr (N == 8) { const auto& [a, b, c, d, e, f, g, h] = r; return std::tie(a, b, c, d, e, f, g, h); }
  else if constexpr (N == 9) {
    const auto& [a, b, c, d, e, f, g, h, i] = r;
    return std::tie(a, b, c, d, e, f, g, h, i);
  } else if constexpr (N == 13) {
    const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m] = r;
    return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m);
  } else {
    // A count without a branch of its own ends here: a record growing from 9 members to 10 needs a
    // branch for 10 as well as its new kMembers entry.
    static_assert(N == 16);
    const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p] = r;
    return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p);
  }
}

// NaN and both infinities fail. A float member would not come here: it matches the generic
// template exactly, and stops the build there.
bool keeps(double v) { return std::isfinite(v); }

bool keeps(const std::string& s) {
  // Bytes below 0x80 are valid UTF-8 on their own, so the full check runs only once a higher byte
  // turns up. The cast matters where char is signed: 0xC3 would be negative there and pass for
  // ASCII.
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return unicode::is_valid_utf8(s);
  return true;
}

// Declared ahead of the containers because their calls on model records must find it, and
// argument-dependent lookup does not search this namespace.
template <class T>
bool keeps(const T& v);

template <class T>
bool keeps(const std::optional<T>& v) {
  // An empty optional has no value to lose; the test also guards the dereference.
  return !v || keeps(*v);
}

template <class T>
bool keeps(const kv::Boxed<T>& v) {
  return !v || keeps(*v);
}

template <class T>
bool keeps(const std::vector<T>& v) {
  // The first failing element ends the loop, and an empty vector passes.
  for (const T& e : v)
    if (!keeps(e)) return false;
  return true;
}

template <class T, std::size_t N>
bool keeps(const std::array<T, N>& v) {
  for (const T& e : v)
    if (!keeps(e)) return false;
  return true;
}

template <class... T>
bool keeps(const std::variant<T...>& v) {
  // Only the alternative now held is checked, though each one must compile.
  return std::visit([](const auto& alt) { return keeps(alt); }, v);
}

template <class T>
bool keeps(const T& v) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return true;
  } else if constexpr (std::is_same_v<T, model::Color>) {
    // Color has no kMembers entry, so it has to be let through before the zero test below.
    return true;
  } else if constexpr (kMembers<T> == 0) {
    // Zero is also the default for a type not listed, so this separates a record with no members
    // from one whose count was forgotten, which would otherwise pass unchecked.
    static_assert(std::is_empty_v<T>, "a record without its member count");
    return true;
  } else {
    // The fold stops at the first member that fails. For a Point of (1, NaN), 1 passes, NaN fails,
    // and false returns through every enclosing call.
    return std::apply([](const auto&... m) { return (keeps(m) && ...); }, members<kMembers<T>>(v));
  }
}

}  // namespace

bool text_keeps(const model::Document& doc) { return keeps(doc); }
bool text_keeps(const model::Object& object) { return keeps(object); }

}  // namespace editor
