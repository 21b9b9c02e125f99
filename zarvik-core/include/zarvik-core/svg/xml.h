#pragma once
// A small XML reader for SVG input: an element tree with namespaces resolved,
// attributes by plain name or by namespace, and the text content in order.
//
// Input from outside is untrusted, so: document type declarations are read,
// but only internal plain-text entities are expanded, within a budget of
// total expanded size and nesting; external entities are never resolved and
// nothing is fetched or opened; element nesting is capped. Errors are
// returned as sentences naming the line and column.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/base/result.h"

namespace xml {

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
inline constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

enum class NodeKind : std::uint8_t { element, text, comment, processing_instruction };

struct Attribute {
  std::string name;           // as written, "xlink:href"
  std::string local;          // without its prefix, "href"; the whole name if the prefix is undeclared
  std::string namespace_uri;  // empty without a prefix, or with a prefix never declared
  std::string value;          // references expanded, white space characters as spaces
};

struct Node {
  NodeKind kind = NodeKind::element;
  std::string name;           // element: as written; processing instruction: its target
  std::string local;          // element name without its prefix
  std::string namespace_uri;  // element namespace, empty when none
  std::vector<Attribute> attributes;  // namespace declarations are not listed
  std::string text;           // text, comment or instruction content
  std::vector<Node> children;

  bool is_element() const { return kind == NodeKind::element; }
};

struct Document {
  Node root;
};

struct Limits {
  std::size_t max_depth = 1024;                 // nested elements
  std::size_t max_entity_bytes = 1024 * 1024;   // all entity expansions of the text together
  std::size_t max_entity_depth = 8;             // entities within entities
};

kv::Result<Document> parse(std::string_view text, const Limits& limits = {});

// The attribute of that exact name with no namespace ("width" never matches
// "foo:width"), or null.
const std::string* attribute(const Node& element, std::string_view name);
// The attribute with that local name in that namespace, or null.
const std::string* attribute_ns(const Node& element, std::string_view namespace_uri,
                                std::string_view local);
// All text below the node, in document order.
std::string text_content(const Node& node);

}  // namespace xml
