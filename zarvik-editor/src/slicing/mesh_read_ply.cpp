// PLY: the header's elements and properties, then the data of every element
// in order (ASCII or binary of either byte order); the vertex element's x, y,
// z and the face element's corner lists are kept, everything else is read
// past.
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "mesh_text.h"
#include "zarvik-editor/slicing/mesh_read.h"

namespace slicing {
namespace {

constexpr std::string_view kEndsEarly = "The PLY file ends early.";
constexpr std::string_view kBadValue = "A PLY data value is malformed.";
constexpr std::string_view kNoVertex = "A face in the PLY refers to a vertex that does not exist.";

enum class Scalar : std::uint8_t { i8, u8, i16, u16, i32, u32, f32, f64 };
enum class Format : std::uint8_t { ascii, little, big };

// Each type has two accepted spellings, and the match is case-sensitive.
std::optional<Scalar> scalar_type(std::string_view name) {
  struct Name {
    std::string_view a, b;
    Scalar type;
  };
  static constexpr Name names[] = {{"char", "int8", Scalar::i8},     {"uchar", "uint8", Scalar::u8},
                                   {"short", "int16", Scalar::i16},  {"ushort", "uint16", Scalar::u16},
                                   {"int", "int32", Scalar::i32},    {"uint", "uint32", Scalar::u32},
                                   {"float", "float32", Scalar::f32}, {"double", "float64", Scalar::f64}};
  for (const Name& n : names)
    if (name == n.a || name == n.b) return n.type;
  return std::nullopt;
}

std::size_t size_of(Scalar s) {
  switch (s) {
    case Scalar::i8: case Scalar::u8: return 1;
    case Scalar::i16: case Scalar::u16: return 2;
    case Scalar::i32: case Scalar::u32: case Scalar::f32: return 4;
    case Scalar::f64: return 8;
  }
  return 1;
}

// For a list, type is the type of its items and count_type that of the item count stored before
// them; count_type is unused for a single value.
struct Property {
  std::string name;
  bool list = false;
  Scalar type = Scalar::f32;
  Scalar count_type = Scalar::u8;
};

// The properties stand in header order, which is also the order of the values within each item of
// the data.
struct Element {
  std::string name;
  std::uint64_t count = 0;
  std::vector<Property> properties;
};

struct Header {
  std::optional<Format> format;
  std::vector<Element> elements;
  std::size_t body = 0;  // offset of the first data byte
};

// Reads line by line up to end_header. A property belongs to the element declared last, so the
// order of the lines matters.
kv::Result<Header> read_header(std::string_view text) {
  Header h;
  text::Lines lines(text);
  std::string_view line;
  bool ended = false;
  while (lines.next(line)) {
    std::size_t at = 0;
    std::string_view word = text::next_token(line, at);
    // Stopping right here leaves the line reader's offset at the start of the data, which may be
    // binary and must not be split into lines.
    if (word == "end_header") {
      ended = true;
      break;
    }
    if (word == "format") {
      std::string_view kind = text::next_token(line, at);
      if (kind == "ascii") h.format = Format::ascii;
      else if (kind == "binary_little_endian") h.format = Format::little;
      else if (kind == "binary_big_endian") h.format = Format::big;
      else return kv::fail("The PLY file declares an unknown format.");
    } else if (word == "element") {
      Element e;
      e.name = std::string(text::next_token(line, at));
      auto count = text::whole_number(text::next_token(line, at));
      if (e.name.empty() || !count || *count < 0) return kv::fail("A PLY element line is malformed.");
      e.count = static_cast<std::uint64_t>(*count);
      h.elements.push_back(std::move(e));
    } else if (word == "property") {
      // Without this check back() below would be called on an empty vector.
      if (h.elements.empty()) return kv::fail("A PLY property appears before any element.");
      Property p;
      std::string_view type = text::next_token(line, at);
      if (type == "list") {
        auto count_type = scalar_type(text::next_token(line, at));
        auto item_type = scalar_type(text::next_token(line, at));
        if (!count_type || !item_type) return kv::fail("A PLY list property has an unknown type.");
        p.list = true;
        p.count_type = *count_type;
        p.type = *item_type;
      } else {
        auto t = scalar_type(type);
        if (!t) return kv::fail("A PLY property has an unknown type.");
        p.type = *t;
      }
      p.name = std::string(text::next_token(line, at));
      h.elements.back().properties.push_back(std::move(p));
    }
    // "ply", comments, obj_info and anything else in the header carry nothing we draw.
  }
  if (!h.format) return kv::fail("The PLY file has no format line.");
  if (!ended) return kv::fail("The PLY file has no end_header line.");
  // Capped at the text's size so that the subspan taken in read_ply stays within the bytes.
  h.body = std::min(lines.offset(), text.size());
  return h;
}

// The data values one after the other, whatever the encoding.
class Values {
 public:
  Values(std::span<const std::uint8_t> bytes, Format format) : bytes_(bytes), format_(format) {}

  // Fails with the reader's sentence; the value as a double otherwise.
  kv::Status next(Scalar type, double& out) {
    // Text values carry no width, so the declared type is not used for them: 300 is accepted even
    // for a uchar.
    if (format_ == Format::ascii) return next_text(out);
    std::size_t n = size_of(type);
    // at_ never passes the end, so this subtraction cannot wrap.
    if (bytes_.size() - at_ < n) return kv::fail(std::string(kEndsEarly));
    // The value's bits as a number, whatever the file's byte order.
    std::uint64_t word = 0;
    // Byte i of the number, lowest first, is taken from the far end of the value in a big-endian
    // file. The bytes 01 02 give 2 + 1 * 256 = 258 there and 1 + 2 * 256 = 513 in a little-endian
    // one.
    for (std::size_t i = 0; i < n; ++i)
      word |= std::uint64_t(bytes_[at_ + (format_ == Format::big ? n - 1 - i : i)]) << (8 * i);
    at_ += n;
    // Each case cuts the word to the type's width before giving it a sign, so the byte FF is -1 as
    // i8 and 255 as u8. A double holds every 32-bit integer exactly.
    switch (type) {
      case Scalar::i8: out = std::int8_t(std::uint8_t(word)); break;
      case Scalar::u8: out = std::uint8_t(word); break;
      case Scalar::i16: out = std::int16_t(std::uint16_t(word)); break;
      case Scalar::u16: out = std::uint16_t(word); break;
      case Scalar::i32: out = std::int32_t(std::uint32_t(word)); break;
      case Scalar::u32: out = std::uint32_t(word); break;
      case Scalar::f32: out = bits_as<float>(std::uint32_t(word)); break;
      case Scalar::f64: out = bits_as<double>(word); break;
    }
    if (!std::isfinite(out)) return kv::fail(std::string(kBadValue));
    return {};
  }

  // Whether `count` items of at least `item_bytes` each can still be in the
  // data: a declared count is never trusted beyond what the bytes can hold.
  bool can_hold(std::uint64_t count, std::uint64_t item_bytes) const {
    if (count == 0 || item_bytes == 0) return true;
    // The text's last value needs no separator after it.
    const std::uint64_t left = bytes_.size() - at_ + (format_ == Format::ascii ? 1 : 0);
    // Dividing avoids the overflow that count * item_bytes could run into. For the text "1 2 3",
    // left is 5 + 1 = 6, which is just enough for one item of three values at 2 bytes each.
    return count <= left / item_bytes;
  }

  // The fewest bytes one value of `type` takes: in text a digit and a separator.
  std::uint64_t least(Scalar type) const { return format_ == Format::ascii ? 2 : size_of(type); }

 private:
  // Copies the bits instead of casting a pointer, which would break the aliasing rules.
  template <class T, class U>
  static double bits_as(U bits) {
    static_assert(sizeof(T) == sizeof(U));
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return static_cast<double>(v);
  }

  // Line ends count as plain separators, so an item may be spread over several lines.
  kv::Status next_text(double& out) {
    while (at_ < bytes_.size() && (text::is_space(char(bytes_[at_])) || bytes_[at_] == '\n')) ++at_;
    std::size_t start = at_;
    while (at_ < bytes_.size() && !text::is_space(char(bytes_[at_])) && bytes_[at_] != '\n') ++at_;
    // Nothing but white space was left.
    if (start == at_) return kv::fail(std::string(kEndsEarly));
    auto v = text::finite_number({reinterpret_cast<const char*>(bytes_.data()) + start, at_ - start});
    if (!v) return kv::fail(std::string(kBadValue));
    out = *v;
    return {};
  }

  std::span<const std::uint8_t> bytes_;
  Format format_;
  std::size_t at_ = 0;
};

// A list adds only its count, because it may be empty. A binary vertex of three floats and a uchar
// needs at least 13 bytes, a face with one uchar-counted list at least 1.
std::uint64_t least_item_bytes(const Element& e, const Values& values) {
  std::uint64_t n = 0;
  for (const Property& p : e.properties) n += values.least(p.list ? p.count_type : p.type);
  return n;
}

// A list's item count or a corner index: a whole, non-negative number.
std::optional<std::uint64_t> whole(double v) {
  // Written as !(v >= 0) so that NaN fails too. The upper bound is 2^53, up to which a double
  // holds every whole number exactly.
  if (!(v >= 0) || v != std::floor(v) || v > 9007199254740992.0) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

}  // namespace

// Walks the elements in header order and reads every value, wanted or not, because the position of
// each value depends on the sizes of those before it.
kv::Result<Mesh> read_ply(std::span<const std::uint8_t> bytes) {
  KV_TRY(Header header, read_header({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  Values values(bytes.subspan(header.body), *header.format);
  Mesh mesh;
  std::uint64_t total = 0;
  std::vector<std::uint32_t> corners;
  bool have_vertices = false;
  for (const Element& e : header.elements) {
    if (e.properties.empty()) continue;  // nothing to read, whatever its count
    // Must come before the reserve below, so that a huge count in a tiny file fails here instead
    // of asking for the memory.
    if (!values.can_hold(e.count, least_item_bytes(e, values))) return kv::fail(std::string(kEndsEarly));
    // Only the first vertex element fills the mesh; a later one is read past like any other
    // element.
    const bool vertex = e.name == "vertex" && !have_vertices;
    const bool face = e.name == "face";
    // Property positions of x, y and z. -1 matches no property, so elements other than the vertex
    // one store nothing.
    int slot[3] = {-1, -1, -1};
    int corner_list = -1;
    for (std::size_t i = 0; i < e.properties.size(); ++i) {
      const Property& p = e.properties[i];
      if (vertex && !p.list) {
        if (p.name == "x") slot[0] = int(i);
        if (p.name == "y") slot[1] = int(i);
        if (p.name == "z") slot[2] = int(i);
      }
      if (face && p.list && corner_list < 0 && (p.name == "vertex_indices" || p.name == "vertex_index"))
        corner_list = int(i);
    }
    if (vertex) {
      if (slot[0] < 0 || slot[1] < 0 || slot[2] < 0) return kv::fail("The PLY vertex element has no x, y, z properties.");
      if (e.count > std::numeric_limits<std::uint32_t>::max()) return kv::fail(std::string(kEndsEarly));
      mesh.vertices.reserve(e.count);
      have_vertices = true;
    }
    for (std::uint64_t item = 0; item < e.count; ++item) {
      double xyz[3] = {0, 0, 0};
      for (std::size_t i = 0; i < e.properties.size(); ++i) {
        const Property& p = e.properties[i];
        double v = 0;
        if (!p.list) {
          KV_CHECK(values.next(p.type, v));
          for (int k = 0; k < 3; ++k)
            if (slot[k] == int(i)) xyz[k] = v;
          continue;
        }
        KV_CHECK(values.next(p.count_type, v));
        auto n = whole(v);
        if (!n) return kv::fail(std::string(kBadValue));
        // Lists other than the corner list are still read item by item, since their values have to
        // be passed over.
        const bool keep = int(i) == corner_list;
        if (keep) corners.clear();
        for (std::uint64_t k = 0; k < *n; ++k) {
          KV_CHECK(values.next(p.type, v));
          if (!keep) continue;
          auto index = whole(v);
          // Tested before narrowing to 32 bits: 4294967296 would otherwise become corner 0, a
          // vertex that may well exist.
          if (!index || *index > std::numeric_limits<std::uint32_t>::max()) return kv::fail(std::string(kNoVertex));
          corners.push_back(static_cast<std::uint32_t>(*index));
        }
        if (keep) text::fan(corners, mesh.triangles, total);
      }
      if (vertex) mesh.vertices.push_back({xyz[0], xyz[1], xyz[2]});
    }
  }
  // Checked only after all elements are read, because the face element may come before the vertex
  // element in the file.
  for (const Triangle& t : mesh.triangles)
    for (std::uint32_t c : t)
      if (c >= mesh.vertices.size()) return kv::fail(std::string(kNoVertex));
  if (total > kTriangleLimit) return kv::fail(limit_message(total));
  if (mesh.triangles.empty()) return kv::fail("The file contains no triangles.");
  return mesh;
}

}  // namespace slicing
