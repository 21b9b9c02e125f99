/*
 * Turns XML text into a tree of nodes in one forward pass, loading nothing from outside the text.
 * Parser keeps a single position, pos_, that its methods move: run() reads the prolog and document
 * type, then the elements, then what trails the root, and the first error ends the parse. Entities
 * declared in the document type are stored raw and expanded where they are used, under depth and
 * size limits. Namespace declarations live in Scopes, marked when a start tag is read and undone
 * when the element ends. The free functions query a finished tree.
 */
#include "zarvik-core/svg/xml.h"
#include "zarvik-core/base/unicode.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace xml {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_name_start(char c) {
  // Plain char may be signed, and then no byte would compare as 0x80 or more. Bytes of multi-byte
  // UTF-8 characters are accepted as name characters without being decoded.
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The value is kept as written between the quotes, with its references unexpanded. An external
// entity keeps an empty value and serves to give a precise error when it is used.
struct Entity {
  std::string value;
  bool external = false;
};

// An attribute whose value is expanded but whose prefix is not yet resolved, since a declaration
// for it may come later in the same tag.
struct RawAttribute {
  std::string name;
  std::string value;
};

// The namespace prefixes in scope: each prefix's declarations, innermost
// last, and the order they were made in, so that an element's own are
// undone when it ends. Lookups take the same time however many there are.
class Scopes {
 public:
  std::size_t mark() const { return order_.size(); }
  void declare(std::string prefix, std::string uri) {
    auto& stack = by_prefix_[prefix];
    stack.push_back(std::move(uri));
    order_.push_back(std::move(prefix));
  }
  // Every entry in order_ has one matching entry in by_prefix_, so the lookup succeeds as long as
  // both are changed together. Emptied stacks are erased because find() calls back() on whatever
  // stack it meets.
  void undo_to(std::size_t mark) {
    while (order_.size() > mark) {
      auto it = by_prefix_.find(order_.back());
      it->second.pop_back();
      if (it->second.empty()) by_prefix_.erase(it);
      order_.pop_back();
    }
  }
  // The empty prefix stands for the default namespace. The pointer leads into the stored
  // declarations, so copy the string before the next declare() or undo_to().
  const std::string* find(std::string_view prefix) const {
    auto it = by_prefix_.find(std::string(prefix));
    return it == by_prefix_.end() ? nullptr : &it->second.back();
  }

 private:
  std::unordered_map<std::string, std::vector<std::string>> by_prefix_;
  std::vector<std::string> order_;
};

// One element being read, with the namespace declarations it brought.
struct Open {
  Node node;
  // The number of declarations in force before this element's own; passing it to undo_to() removes
  // just those the element made.
  std::size_t scope_mark = 0;
};

class Parser {
 public:
  Parser(std::string_view text, const Limits& limits) : s_(text), limits_(limits) {}

  kv::Result<Document> run() {
    // A UTF-8 byte order mark is stepped over, as prolog() would otherwise take it for text before
    // the root.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    KV_CHECK(prolog());
    KV_TRY(Node root, elements());
    KV_CHECK(epilog());
    return Document{std::move(root)};
  }

 private:
  // --- errors -------------------------------------------------------------
  kv::Error error_at(std::size_t at, const std::string& what) const {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < at && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    return kv::fail("The XML text cannot be read (line " + std::to_string(line) + ", column " +
                    std::to_string(col) + "): " + what + ".");
  }
  kv::Error error(const std::string& what) const { return error_at(pos_, what); }

  // --- scanning -----------------------------------------------------------
  bool at_end() const { return pos_ >= s_.size(); }
  // At the end of the text pos_ equals the size, where substr gives an empty view instead of
  // throwing, so a non-empty p simply does not match.
  bool starts(std::string_view p) const { return s_.substr(pos_, p.size()) == p; }
  void skip_space() {
    while (!at_end() && is_space(s_[pos_])) ++pos_;
  }

  kv::Result<std::string_view> name() {
    const std::size_t start = pos_;
    if (at_end() || !is_name_start(s_[pos_])) return error("a name was expected");
    while (!at_end() && is_name_char(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  kv::Status expect(std::string_view p, const char* what) {
    if (!starts(p)) return error(std::string("expected ") + what);
    pos_ += p.size();
    return {};
  }

  // Text up to the terminator, which is consumed.
  kv::Result<std::string_view> until(std::string_view end, const char* what) {
    // The search starts at pos_, so callers must step over the opening mark first. In "<!-->" that
    // leaves ">", which does not close the comment.
    const std::size_t found = s_.find(end, pos_);
    if (found == std::string_view::npos) return error(std::string(what) + " is not closed");
    std::string_view body = s_.substr(pos_, found - pos_);
    pos_ = found + end.size();
    return body;
  }

  kv::Result<std::string_view> quoted() {
    if (at_end() || (s_[pos_] != '"' && s_[pos_] != '\'')) return error("a quoted value was expected");
    const char q = s_[pos_++];
    const std::size_t found = s_.find(q, pos_);
    if (found == std::string_view::npos) return error("a quoted value is not closed");
    std::string_view body = s_.substr(pos_, found - pos_);
    pos_ = found + 1;
    return body;
  }

  // --- references ---------------------------------------------------------
  // Appends raw text with its references expanded. In attribute values white
  // space characters become spaces; elsewhere line ends become "\n".
  kv::Status expand(std::string_view raw, std::string& out, bool attribute, std::size_t depth,
                    std::size_t raw_at) {
    // One index runs over raw, and a reference or a "\r\n" pair moves it further by itself. For
    // "a\r\nb" the result is "a b" in an attribute and "a\nb" in text.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (c == '&') {
        const std::size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos) return error_at(raw_at + i, "a reference has no ';'");
        KV_CHECK(reference(raw.substr(i + 1, semi - i - 1), out, attribute, depth, raw_at + i));
        // The loop's own increment then steps past the ';'.
        i = semi;
      } else if (c == '<' && attribute) {
        return error_at(raw_at + i, "an attribute value contains '<'");
      } else if (c == '\r') {
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        out += attribute ? ' ' : '\n';
      } else if (attribute && (c == '\t' || c == '\n')) {
        out += ' ';
      } else {
        out += c;
      }
      // Counts the steps taken inside entity values, not the document's own text. The total is
      // kept for the whole document, so many small uses add up: with a limit of 10, the third use
      // of a 4-byte entity fails at its third byte.
      if (depth > 0 && ++entity_bytes_ > limits_.max_entity_bytes)
        return error_at(raw_at, "entities expand to more than " +
                                    std::to_string(limits_.max_entity_bytes) + " bytes");
    }
    return {};
  }

  // Handles what stands between '&' and ';'. Character references and the predefined names append
  // straight to out, so "&#10;" keeps a real line feed in an attribute and "&lt;" is allowed
  // there. Declared entities go back through expand(), one level deeper.
  kv::Status reference(std::string_view ref, std::string& out, bool attribute, std::size_t depth,
                       std::size_t at) {
    if (!ref.empty() && ref[0] == '#') {
      std::uint32_t cp = 0;
      const bool hex = ref.size() > 1 && ref[1] == 'x';
      std::string_view digits = ref.substr(hex ? 2 : 1);
      // Eight digits fit in 32 bits even in hexadecimal, so cp cannot overflow below. Leading
      // zeros count towards the eight.
      if (digits.empty() || digits.size() > 8) return error_at(at, "a character reference is malformed");
      for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9') v = d - '0';
        else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        else return error_at(at, "a character reference is malformed");
        // For "&#x41;" this gives 4, then 4 * 16 + 1 = 65, the letter A.
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
      }
      // Zero, surrogates and values past the end of Unicode are refused before they reach the
      // UTF-8 encoder.
      if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return error_at(at, "a character reference names no character");
      unicode::append_utf8(out, cp);
      return {};
    }
    static const std::pair<std::string_view, char> kPredefined[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    // These are tried before the declared entities, so a document cannot give them another
    // meaning.
    for (const auto& [n, ch] : kPredefined) {
      if (ref == n) {
        out += ch;
        return {};
      }
    }
    const std::string key(ref);
    const auto found = entities_.find(key);
    if (found == entities_.end()) return error_at(at, "the entity '&" + key + ";' is not declared");
    if (found->second.external)
      return error_at(at, "the entity '&" + key + ";' refers to an outside resource, which is never loaded");
    // Expanded text is appended as characters and never parsed again, so an element inside an
    // entity would turn into plain text without this error.
    if (found->second.value.find('<') != std::string::npos)
      return error_at(at, "the entity '&" + key + ";' contains markup, which is not supported");
    // With a limit of 1, an entity used in the document is expanded but one used inside it is
    // refused. This also ends an entity that refers to itself.
    if (depth + 1 > limits_.max_entity_depth)
      return error_at(at, "entities are nested more than " + std::to_string(limits_.max_entity_depth) +
                              " deep");
    return expand(found->second.value, out, attribute, depth + 1, at);
  }

  // --- prolog and document type -------------------------------------------
  kv::Status misc(bool allow_doctype) {
    for (;;) {
      skip_space();
      if (starts("<?")) {
        pos_ += 2;
        KV_TRY(auto body, until("?>", "a processing instruction"));
        (void)body;
      } else if (starts("<!--")) {
        pos_ += 4;
        KV_TRY(auto body, until("-->", "a comment"));
        (void)body;
      } else if (starts("<!DOCTYPE")) {
        if (!allow_doctype || seen_doctype_) return error("a document type declaration is out of place");
        seen_doctype_ = true;
        pos_ += 9;
        KV_CHECK(doctype());
      } else {
        return {};
      }
    }
  }

  kv::Status prolog() {
    KV_CHECK(misc(true));
    if (at_end()) return error("the text has no root element");
    if (s_[pos_] != '<') return error("text comes before the root element");
    return {};
  }

  kv::Status epilog() {
    KV_CHECK(misc(false));
    if (!at_end()) return error("content follows the root element");
    return {};
  }

  // Checks the form of an outside identifier and drops it; nothing is fetched.
  kv::Status external_id() {
    if (starts("SYSTEM")) {
      pos_ += 6;
      skip_space();
      KV_TRY(auto sys, quoted());
      (void)sys;
    } else if (starts("PUBLIC")) {
      pos_ += 6;
      skip_space();
      KV_TRY(auto pub, quoted());
      skip_space();
      KV_TRY(auto sys, quoted());
      (void)pub;
      (void)sys;
    } else {
      return error("expected SYSTEM or PUBLIC");
    }
    return {};
  }

  kv::Status doctype() {
    skip_space();
    KV_TRY(auto root_name, name());
    (void)root_name;
    skip_space();
    if (starts("SYSTEM") || starts("PUBLIC")) KV_CHECK(external_id());
    skip_space();
    if (starts("[")) {
      ++pos_;
      for (;;) {
        skip_space();
        if (at_end()) return error("the document type declaration is not closed");
        if (starts("]")) {
          ++pos_;
          break;
        }
        // Comments and entity declarations must be tested before the bare "<!", which would match
        // them too and skip them as unknown declarations.
        if (starts("<!--")) {
          pos_ += 4;
          KV_TRY(auto body, until("-->", "a comment"));
          (void)body;
        } else if (starts("<?")) {
          pos_ += 2;
          KV_TRY(auto body, until("?>", "a processing instruction"));
          (void)body;
        } else if (starts("<!ENTITY")) {
          pos_ += 8;
          KV_CHECK(entity_declaration());
        } else if (starts("<!")) {
          KV_CHECK(skip_declaration());
        } else if (starts("%")) {
          // A parameter entity reference is checked for form and passed over; its replacement text
          // is not inserted.
          ++pos_;
          KV_TRY(auto pe, name());
          (void)pe;
          KV_CHECK(expect(";", "';' after a parameter entity reference"));
        } else {
          return error("the document type declaration holds something unexpected");
        }
      }
      skip_space();
    }
    return expect(">", "'>' after the document type declaration");
  }

  // Element, attribute-list and notation declarations carry nothing we use.
  kv::Status skip_declaration() {
    const std::size_t start = pos_;
    pos_ += 2;
    while (!at_end()) {
      const char c = s_[pos_];
      // Quoted strings are skipped whole, so a '>' inside a default value does not end the
      // declaration early.
      if (c == '"' || c == '\'') {
        KV_TRY(auto q, quoted());
        (void)q;
        continue;
      }
      ++pos_;
      if (c == '>') return {};
    }
    return error_at(start, "a declaration is not closed");
  }

  kv::Status entity_declaration() {
    skip_space();
    // Parameter entities are read for their syntax but not stored, so a general entity of the same
    // name is unaffected.
    bool parameter = false;
    if (starts("%")) {
      parameter = true;
      ++pos_;
      skip_space();
    }
    KV_TRY(std::string_view n, name());
    skip_space();
    Entity e;
    if (starts("\"") || starts("'")) {
      KV_TRY(std::string_view v, quoted());
      e.value = std::string(v);
    } else {
      KV_CHECK(external_id());
      e.external = true;
      skip_space();
      // An entity with a notation has already been marked external, so using it is an error like
      // using other outside entities.
      if (starts("NDATA")) {
        pos_ += 5;
        skip_space();
        KV_TRY(auto notation, name());
        (void)notation;
      }
    }
    skip_space();
    KV_CHECK(expect(">", "'>' after an entity declaration"));
    // The first declaration of a name is the binding one.
    if (!parameter) entities_.emplace(std::string(n), std::move(e));
    return {};
  }

  // --- elements -----------------------------------------------------------
  const std::string* lookup_prefix(std::string_view prefix) const { return scopes_.find(prefix); }

  // Splits at the first colon: "a:b" gives "a" and "b". A colon at either end leaves the whole
  // name as local with no prefix. The views point into the caller's string and last no longer than
  // it does.
  static std::pair<std::string_view, std::string_view> split_name(std::string_view qname) {
    const std::size_t colon = qname.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == qname.size()) return {{}, qname};
    return {qname.substr(0, colon), qname.substr(colon + 1)};
  }

  // Reads a start tag after its '<'. Sets self_closing.
  kv::Result<Open> start_tag(bool& self_closing) {
    const std::size_t tag_at = pos_ - 1;
    KV_TRY(std::string_view qname, name());
    std::vector<RawAttribute> raw;
    // The names given so far, once there are enough that looking through
    // them one by one would make a long tag cost the square of its length.
    std::unordered_set<std::string> given;
    constexpr std::size_t kScanned = 16;
    for (;;) {
      // Noted before the space is skipped, but tested after the closing marks, so <a b="1"/>
      // passes while <a b="1"c="2"> is refused.
      const bool spaced = !at_end() && is_space(s_[pos_]);
      skip_space();
      if (at_end()) return error_at(tag_at, "the start tag <" + std::string(qname) + "> is not closed");
      if (starts("/>")) {
        pos_ += 2;
        self_closing = true;
        break;
      }
      if (starts(">")) {
        ++pos_;
        self_closing = false;
        break;
      }
      if (!spaced) return error("attributes must be separated by white space");
      const std::size_t attr_at = pos_;
      KV_TRY(std::string_view an, name());
      skip_space();
      KV_CHECK(expect("=", "'=' after an attribute name"));
      skip_space();
      // The value begins one past its opening quote; expand() adds its own offset to this to place
      // errors.
      const std::size_t value_at = pos_ + 1;
      KV_TRY(std::string_view av, quoted());
      bool twice = false;
      // The first 16 attributes are compared one by one. The 17th finds the set empty, so the 16
      // earlier names are copied in before its own, and later ones need a single insert.
      if (raw.size() < kScanned) {
        for (const auto& r : raw) twice = twice || r.name == an;
      } else {
        if (given.empty())
          for (const auto& r : raw) given.insert(r.name);
        twice = !given.insert(std::string(an)).second;
      }
      if (twice) return error_at(attr_at, "the attribute '" + std::string(an) + "' is given twice");
      RawAttribute a{std::string(an), {}};
      // Sized once: grown a character at a time, a long path's data would
      // hold up to twice its length for as long as the tree lives.
      a.value.reserve(av.size());
      KV_CHECK(expand(av, a.value, true, 0, value_at));
      raw.push_back(std::move(a));
    }

    Open open;
    // All declarations are made before any name is resolved, since <p:a xmlns:p="u"> uses its
    // prefix before declaring it. The mark is taken first, and the caller must undo to it when the
    // element ends.
    open.scope_mark = scopes_.mark();
    for (const auto& a : raw) {
      if (a.name == "xmlns") scopes_.declare("", a.value);
      else if (a.name.rfind("xmlns:", 0) == 0) scopes_.declare(a.name.substr(6), a.value);
    }
    Node& node = open.node;
    node.name = std::string(qname);
    const auto [prefix, local] = split_name(qname);
    node.local = std::string(local);
    // An undeclared prefix leaves the name without a namespace rather than
    // refusing a drawing over it.
    if (prefix == "xml") node.namespace_uri = std::string(kXmlNamespace);
    else if (const std::string* uri = lookup_prefix(prefix)) node.namespace_uri = *uri;
    for (auto& a : raw) {
      // Namespace declarations have done their work by now and do not appear among the node's
      // attributes.
      if (a.name == "xmlns" || a.name.rfind("xmlns:", 0) == 0) continue;
      Attribute out;
      const auto [ap, al] = split_name(a.name);
      // The default namespace does not apply to attributes, so those without a prefix are left
      // without a namespace.
      if (!ap.empty()) {
        if (ap == "xml") out.namespace_uri = std::string(kXmlNamespace);
        else if (const std::string* uri = lookup_prefix(ap)) out.namespace_uri = *uri;
      }
      // This must come before the move below, because al is a view into a.name. An attribute with
      // an undeclared prefix keeps its full name as local, unlike an element, which keeps the part
      // after the colon.
      out.local = out.namespace_uri.empty() ? a.name : std::string(al);
      out.name = std::move(a.name);
      out.value = std::move(a.value);
      node.attributes.push_back(std::move(out));
    }
    return open;
  }

  // Joins text to a text node just before it, so "a<![CDATA[b]]>c" becomes one node holding "abc".
  // A comment or element between two runs keeps them apart.
  void add_text(Node& parent, std::string text) {
    if (text.empty()) return;
    if (!parent.children.empty() && parent.children.back().kind == NodeKind::text) {
      parent.children.back().text += text;
      return;
    }
    Node t;
    t.kind = NodeKind::text;
    t.text = std::move(text);
    parent.children.push_back(std::move(t));
  }

  // Walks the element tree with an explicit stack, so deep input cannot
  // exhaust the call stack; the depth cap bounds the tree for its users.
  kv::Result<Node> elements() {
    std::vector<Open> stack;
    // prolog() has checked that pos_ is at a '<'.
    ++pos_;  // the root's '<'
    bool self_closing = false;
    KV_TRY(Open root, start_tag(self_closing));
    if (self_closing) {
      scopes_.undo_to(root.scope_mark);
      return std::move(root.node);
    }
    stack.push_back(std::move(root));
    while (!stack.empty()) {
      if (at_end())
        return error("the element <" + stack.back().node.name + "> is not closed");
      // Taken afresh on each pass, because pushing onto or popping from the stack can leave the
      // reference dangling.
      Node& parent = stack.back().node;
      if (s_[pos_] != '<') {
        const std::size_t start = pos_;
        const std::size_t lt = s_.find('<', pos_);
        // Without another '<' the text runs to the end, and the next pass reports the element as
        // not closed.
        pos_ = lt == std::string_view::npos ? s_.size() : lt;
        std::string text;
        KV_CHECK(expand(s_.substr(start, pos_ - start), text, false, 0, start));
        add_text(parent, std::move(text));
        continue;
      }
      if (starts("<!--")) {
        pos_ += 4;
        KV_TRY(std::string_view body, until("-->", "a comment"));
        Node c;
        c.kind = NodeKind::comment;
        c.text = std::string(body);
        parent.children.push_back(std::move(c));
      } else if (starts("<![CDATA[")) {
        pos_ += 9;
        KV_TRY(std::string_view body, until("]]>", "a CDATA section"));
        // CDATA bypasses expand(), so references and line ends inside it stay as written.
        add_text(parent, std::string(body));
      } else if (starts("<?")) {
        pos_ += 2;
        KV_TRY(std::string_view body, until("?>", "a processing instruction"));
        Node pi;
        pi.kind = NodeKind::processing_instruction;
        // The target is what comes before the first white space: "go  x y" gives the name "go" and
        // the text "x y".
        std::size_t cut = 0;
        while (cut < body.size() && !is_space(body[cut])) ++cut;
        pi.name = std::string(body.substr(0, cut));
        while (cut < body.size() && is_space(body[cut])) ++cut;
        pi.text = std::string(body.substr(cut));
        parent.children.push_back(std::move(pi));
      } else if (starts("<!")) {
        return error("a declaration is not allowed inside an element");
      } else if (starts("</")) {
        const std::size_t tag_at = pos_;
        pos_ += 2;
        KV_TRY(std::string_view n, name());
        skip_space();
        KV_CHECK(expect(">", "'>' to end the end tag"));
        // Names are compared as written, prefix included, and before parent is moved from below.
        if (n != parent.name)
          return error_at(tag_at, "the end tag </" + std::string(n) + "> does not match <" +
                                      parent.name + ">");
        Open done = std::move(stack.back());
        stack.pop_back();
        // The element's declarations go out of force here, before its siblings are read.
        scopes_.undo_to(done.scope_mark);
        if (stack.empty()) return std::move(done.node);
        stack.back().node.children.push_back(std::move(done.node));
      } else {
        const std::size_t tag_at = pos_;
        ++pos_;
        // The stack holds the open ancestors, root included, so with a limit of 3 a fourth level
        // is refused even if it is self-closing.
        if (stack.size() >= limits_.max_depth)
          return error_at(tag_at, "elements are nested more than " +
                                      std::to_string(limits_.max_depth) + " deep");
        KV_TRY(Open child, start_tag(self_closing));
        if (self_closing) {
          scopes_.undo_to(child.scope_mark);
          parent.children.push_back(std::move(child.node));
        } else {
          stack.push_back(std::move(child));
        }
      }
    }
    return error("the text has no root element");  // not reached
  }

  // A view of the caller's text, which must outlive the parse. The nodes hold copies and do not
  // depend on it.
  std::string_view s_;
  Limits limits_;
  std::size_t pos_ = 0;
  bool seen_doctype_ = false;
  std::size_t entity_bytes_ = 0;
  std::unordered_map<std::string, Entity> entities_;
  Scopes scopes_;
};

// Recursion is as deep as the tree, which the depth cap in Parser bounds for parsed documents.
// Comments and processing instructions add nothing.
void collect_text(const Node& node, std::string& out) {
  if (node.kind == NodeKind::text) out += node.text;
  if (node.kind != NodeKind::element) return;
  for (const Node& c : node.children) collect_text(c, out);
}

}  // namespace

kv::Result<Document> parse(std::string_view text, const Limits& limits) {
  return Parser(text, limits).run();
}

// Finds an attribute by its name as written, provided it has no namespace. Returns null when there
// is none, while an empty value gives a pointer to an empty string. The pointer leads into the
// element.
const std::string* attribute(const Node& element, std::string_view name) {
  for (const Attribute& a : element.attributes)
    if (a.namespace_uri.empty() && a.name == name) return &a.value;
  return nullptr;
}

// An empty namespace_uri matches nothing here; attribute() serves those without a namespace.
const std::string* attribute_ns(const Node& element, std::string_view namespace_uri,
                                std::string_view local) {
  for (const Attribute& a : element.attributes)
    if (!a.namespace_uri.empty() && a.namespace_uri == namespace_uri && a.local == local) return &a.value;
  return nullptr;
}

std::string text_content(const Node& node) {
  std::string out;
  collect_text(node, out);
  return out;
}

}  // namespace xml
