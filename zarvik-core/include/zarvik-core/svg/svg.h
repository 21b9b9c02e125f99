#pragma once
// SVG import: SVG text becomes a document of single-object layers with
// their styles, images, background and resolution. Lenient about content;
// only unreadable XML is an error.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/model/object.h"
#include "zarvik-core/model/project.h"
#include "zarvik-core/base/result.h"
#include "zarvik-core/svg/xml.h"

namespace svg {

// The namespace in which the third-party cutting program writes its `dpi`
// attribute on the root element.
inline constexpr std::string_view kCutterNamespace = "http://www.surecutsalot.com/namespace";

kv::Result<model::Document> import_svg(std::string_view text);
kv::Result<model::Document> import_svg_with_dpi(std::string_view text, double dpi);

// An import and whether it is whole: `partial` when a cap of the reader (on
// uses of uses) or the caller's budget left part of the file undrawn.
struct Reading {
  model::Document document;
  bool partial = false;
};

// The caller's budget for what an import makes: asked before each object
// with the number of elements its outline holds (anchors, and each subpath
// once more; a rectangle, circle or line as five). False ends the reading
// there and leaves it partial.
using Admit = std::function<bool(std::size_t elements)>;

// Shapes that are not displayed (display: none, visibility: hidden) come in
// as objects that are not visible.
kv::Result<Reading> read_svg(std::string_view text, double dpi, const Admit& admit = {});

kv::Result<xml::Document> parse_xml(std::string_view text);
// Appends the objects among the element's descendants to `doc`; true when a
// cap of the reader or the caller's budget left part of them undrawn.
bool import_document(const xml::Node& element, const model::Transform& parent, double opacity,
                     model::Document& doc, const Admit& admit = {});

// A transform list ("translate(10 20) scale(2)") as one matrix; unreadable
// items are the identity.
model::Transform parse_transform(std::string_view text);

// Styles and colours.
model::Style parse_style(const xml::Node& element);
std::optional<model::Color> parse_paint(std::string_view text);
std::optional<model::Color> parse_hex_color(std::string_view text);
std::optional<std::uint8_t> hex_byte(char hi, char lo);
// Numbers separated by white space and commas; unreadable pieces are skipped.
std::vector<double> parse_numbers(std::string_view text);
// One number with nothing around it; infinity and not-a-number accepted.
std::optional<double> parse_number(std::string_view text);

}  // namespace svg
