/*
 * Checks the XML reader from text to tree: names and namespaces, attributes, decoded text, and the
 * limits that stop hostile or broken input. Input comes from fixture files, literals or generated
 * strings; the tests parse it and then query the nodes through the xml lookup functions. Success
 * is asserted before the tree is touched, and failures are matched by fragments of their message.
 * Node pointers taken from a tree stay usable only while its document lives.
 */
#include "zarvik-core/svg/xml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode hands the bytes to the parser with their line ends unchanged. A file that cannot be
// opened yields an empty string, which shows up later as a parse failure rather than here.
std::string fixture(const char* name) {
  std::ifstream in(std::string(KV_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Direct child elements only, in document order, so indexes into the result ignore text and other
// nodes. The pointers refer into n's own children and do not own them.
std::vector<const xml::Node*> elements(const xml::Node& n) {
  std::vector<const xml::Node*> out;
  for (const auto& c : n.children)
    if (c.is_element()) out.push_back(&c);
  return out;
}

TEST(Xml, ReadsTreeNamesAttributesAndText) {
  const auto doc = xml::parse(fixture("namespaces.svg"));
  ASSERT_TRUE(doc.ok()) << doc.message();
  const xml::Node& svg = doc->root;
  EXPECT_EQ(svg.local, "svg");
  EXPECT_EQ(svg.namespace_uri, xml::kSvgNamespace);
  EXPECT_EQ(*xml::attribute(svg, "width"), "100px");
  // A namespace URI given through an internal entity.
  ASSERT_TRUE(xml::attribute_ns(svg, "http://example.org/ext", "dpi"));
  EXPECT_EQ(*xml::attribute_ns(svg, "http://example.org/ext", "dpi"), "72");
  // The unprefixed lookup must miss a namespaced attribute; otherwise an extension's attribute
  // could pass for a plain one of the same local name.
  EXPECT_FALSE(xml::attribute(svg, "dpi"));
  EXPECT_FALSE(xml::attribute(svg, "xmlns"));  // declarations are not attributes

  const auto top = elements(svg);
  ASSERT_EQ(top.size(), 1u);
  const auto inner = elements(*top[0]);
  ASSERT_EQ(inner.size(), 3u);
  const xml::Node& image = *inner[0];
  EXPECT_EQ(image.namespace_uri, xml::kSvgNamespace);
  EXPECT_FALSE(xml::attribute(image, "href"));
  EXPECT_EQ(*xml::attribute_ns(image, xml::kXlinkNamespace, "href"), "a.png");

  // An undeclared prefix: readable under its whole name, never as "width".
  const xml::Node& rect = *inner[1];
  EXPECT_EQ(*xml::attribute(rect, "width"), "5");
  EXPECT_EQ(*xml::attribute(rect, "foo:width"), "9");

  EXPECT_EQ(xml::text_content(*inner[2]), "Tom & Jerry! \xE2\x98\xBA<raw>");
  EXPECT_EQ(svg.children.back().kind, xml::NodeKind::text);  // white space after the marker
  bool saw_pi = false;
  for (const auto& c : svg.children)
    if (c.kind == xml::NodeKind::processing_instruction) saw_pi = c.name == "marker" && c.text == "note";
  // The instruction's target is kept as the node's name and the rest as its text.
  EXPECT_TRUE(saw_pi);
}

// The inner declaration of p covers the element that carries it, including that element's own
// attributes, and its descendants. It ends with </c>, so p:e resolves to urn:one again.
TEST(Xml, PrefixesAreScopedToTheirElement) {
  const auto doc = xml::parse(
      "<a xmlns:p='urn:one'><p:b p:k='1'/><c xmlns:p='urn:two' p:k='2'><p:d/></c><p:e/></a>");
  ASSERT_TRUE(doc.ok()) << doc.message();
  const auto kids = elements(doc->root);
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[0]->namespace_uri, "urn:one");
  EXPECT_EQ(*xml::attribute_ns(*kids[0], "urn:one", "k"), "1");
  EXPECT_EQ(*xml::attribute_ns(*kids[1], "urn:two", "k"), "2");
  EXPECT_EQ(elements(*kids[1])[0]->namespace_uri, "urn:two");
  EXPECT_EQ(kids[2]->namespace_uri, "urn:one");
  // Without a prefix or a default declaration the namespace is the empty string.
  EXPECT_EQ(doc->root.namespace_uri, "");
}

// An element of many attributes and prefixes: each is kept in order, a name
// given twice is found however far apart the two are, and prefixed names
// resolve to their nearest declaration.
TEST(Xml, ManyAttributesOnOneElement) {
  std::string tag = "<a xmlns:q='urn:outer'><b";
  // Each prefix gets its own URI, so the 3000 attributes with local name k below are all different
  // and none counts as a duplicate.
  for (int i = 0; i < 3000; ++i) tag += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
  for (int i = 0; i < 3000; ++i) tag += " p" + std::to_string(i) + ":k='" + std::to_string(i) + "'";
  for (int i = 0; i < 3000; ++i) tag += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
  // q is declared only on the outer element, so its lookup has to go past the 3000 declarations on
  // this one.
  tag += " q:k='outer'";
  const auto doc = xml::parse(tag + "/></a>");
  ASSERT_TRUE(doc.ok()) << doc.message();
  const xml::Node& b = *elements(doc->root)[0];
  // 3000 prefixed, 3000 plain and q:k make 6001; the namespace declarations are not counted.
  ASSERT_EQ(b.attributes.size(), 6001u);
  EXPECT_EQ(b.attributes[0].name, "p0:k");
  EXPECT_EQ(*xml::attribute_ns(b, "urn:2999", "k"), "2999");
  EXPECT_EQ(*xml::attribute_ns(b, "urn:outer", "k"), "outer");
  EXPECT_EQ(*xml::attribute(b, "a2999"), "2999");
  // The tag text was left open so it can be finished a second way: here a0 returns with 3000 other
  // attributes between the two.
  const auto twice = xml::parse(tag + " a0='again'/></a>");
  ASSERT_FALSE(twice.ok());
  EXPECT_NE(twice.message().find("the attribute 'a0' is given twice"), std::string::npos) << twice.message();
}

// A carriage return, alone or before a line feed, reads as one line feed. In an attribute value,
// literal tabs and line ends then turn into single spaces, while a line feed written as &#10;
// survives.
TEST(Xml, AttributeValuesAndLineEnds) {
  const auto doc = xml::parse("<a v=\"x\ty\r\nz&#10;\">one\r\ntwo\rthree</a>");
  ASSERT_TRUE(doc.ok()) << doc.message();
  EXPECT_EQ(*xml::attribute(doc->root, "v"), "x y z\n");
  EXPECT_EQ(xml::text_content(doc->root), "one\ntwo\nthree");
}

TEST(Xml, MalformedTextGivesASentenceWithItsPlace) {
  struct Case {
    const char* text;
    // A fragment of the message. Columns count from 1 and point at the start of the faulty tag:
    // <svg> and <g> fill columns 1 to 8, so </svg> is at 9. The self-referring entity is stopped
    // by the depth limit.
    const char* contains;
  };
  const Case cases[] = {
      {"", "no root element"},
      {"<svg><g></svg>", "line 1, column 9): the end tag </svg> does not match <g>"},
      {"<svg>\n<rect>", "the element <rect> is not closed"},
      {"<svg width='1' width='2'/>", "the attribute 'width' is given twice"},
      {"<svg width=1/>", "a quoted value was expected"},
      {"<svg a='1'b='2'/>", "separated by white space"},
      {"<svg>&nope;</svg>", "the entity '&nope;' is not declared"},
      {"<svg>&#0;</svg>", "names no character"},
      {"<svg a='<'/>", "contains '<'"},
      {"<svg/><svg/>", "content follows the root element"},
      {"hello<svg/>", "text comes before the root element"},
      {"<svg><!-- open", "a comment is not closed"},
      {"<!DOCTYPE a [<!ENTITY e '<b/>'>]><a>&e;</a>", "contains markup"},
      {"<!DOCTYPE a [<!ENTITY e '&e;'>]><a>&e;</a>", "nested more than 8 deep"},
  };
  for (const auto& c : cases) {
    const auto doc = xml::parse(c.text);
    ASSERT_FALSE(doc.ok()) << c.text;
    EXPECT_NE(doc.message().find("The XML text cannot be read"), std::string::npos) << doc.message();
    EXPECT_NE(doc.message().find(c.contains), std::string::npos) << doc.message();
  }
}

// External entities name files or addresses; they are refused, never read.
TEST(Xml, ExternalEntitiesAreNeverLoaded) {
  const auto doc = xml::parse(
      "<!DOCTYPE svg [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><svg>&secret;</svg>");
  ASSERT_FALSE(doc.ok());
  EXPECT_NE(doc.message().find("refers to an outside resource, which is never loaded"), std::string::npos);
  // Declared but unused is harmless.
  EXPECT_TRUE(xml::parse("<!DOCTYPE svg [<!ENTITY s SYSTEM \"x.dtd\">]><svg/>").ok());
}

TEST(Xml, EntityBombStopsAtTheBudget) {
  const std::string text = fixture("entity_bomb.svg");
  // The fixture is under 1 KiB, so the limit reached below must come from the expanded size, not
  // the input size.
  ASSERT_LT(text.size(), 1024u);
  const auto doc = xml::parse(text);
  ASSERT_FALSE(doc.ok());
  EXPECT_NE(doc.message().find("entities expand to more than 1048576 bytes"), std::string::npos)
      << doc.message();
  // Well inside the budget, expansion works.
  const auto small = xml::parse("<!DOCTYPE a [<!ENTITY b 'xy'><!ENTITY c '&b;&b;-'>]><a t='&c;'>&c;&c;</a>");
  ASSERT_TRUE(small.ok()) << small.message();
  // Entities expand inside one another: b is xy, so c becomes xyxy-, in attribute values and
  // content alike.
  EXPECT_EQ(*xml::attribute(small->root, "t"), "xyxy-");
  EXPECT_EQ(xml::text_content(small->root), "xyxy-xyxy-");
}

// The outermost <g> is the root and counts towards the depth: nested(2) is <g><g></g></g>.
std::string nested(std::size_t depth) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += "<g>";
  for (std::size_t i = 0; i < depth; ++i) s += "</g>";
  return s;
}

TEST(Xml, NestingIsCapped) {
  EXPECT_TRUE(xml::parse(nested(1024)).ok());
  // 1025 is the first depth refused. 100000 must end in the same message, not in an exhausted call
  // stack.
  for (std::size_t depth : {1025u, 100000u}) {
    const auto doc = xml::parse(nested(depth));
    ASSERT_FALSE(doc.ok()) << depth;
    EXPECT_NE(doc.message().find("elements are nested more than 1024 deep"), std::string::npos);
  }
}

}  // namespace
