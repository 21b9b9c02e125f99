#pragma once
// Presentation properties of SVG elements: what each element declares, what
// it inherits from its ancestors, and the Style they come to.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "svg_units.h"
#include "zarvik-core/model/style.h"
#include "zarvik-core/svg/xml.h"

namespace svg {

// Property name to value text, trimmed; a later setting replaces an earlier.
struct Properties {
  std::vector<std::pair<std::string, std::string>> entries;

  const std::string* get(std::string_view name) const;
  void set(std::string_view name, std::string_view value);
  void erase(std::string_view name);
};

// The element's presentation attributes, then its style attribute's
// declarations, over the properties it inherits. "inherit" keeps the
// inherited value.
Properties own_properties(const xml::Node& element, const Properties& inherited);

// The part of an element's properties that its children inherit.
Properties inherited_part(const Properties& own);

using IdIndex = std::unordered_map<std::string, const xml::Node*>;

// With `ids`, a paint that refers to something other than a gradient or a
// pattern draws its fallback colour, or nothing.
model::Style style_from(const Properties& props, const LengthFrame& frame, const IdIndex* ids);

// The text of a style attribute with its CSS comments each turned into a
// space; a comment left open runs to the end.
std::string without_css_comments(std::string_view text);

// fill-rule: evenodd.
bool even_odd(const Properties& props);

// display: none.
bool not_displayed(const Properties& own);
// visibility: hidden or collapse.
bool hidden(const Properties& props);

}  // namespace svg
