// The gate between a profile text and the job emitter, which trusts what
// passes: schema, identity, template placeholders, pens, the header's tool
// and the heads. Every finding is one problem text.
#include <string>
#include <vector>

#include "zarvik-core/base/unicode.h"
#include "zarvik-plot/profile.h"

namespace profile {

namespace {

// Builds the list of allowed names for a message: "x, y" for two names, "none" for an empty list.
std::string join(std::span<const std::string_view> names) {
  if (names.empty()) return "none";
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += names[i];
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The emitter starts a job assuming the header left pen_cut selected; only
// the header's first select counts.
void check_header_tool(std::vector<std::string>& problems, const HpglTokens& t) {
  // The caller must have checked that tool_select is set.
  const std::string_view select = *t.tool_select;
  const auto at = select.find("{n}");
  if (at == std::string_view::npos) return;
  // The template is split around {n}: "SP{n};" gives the prefix "SP" and the suffix ";". With the
  // header "IN;SP2;" the match starts at position 3 and yields tool 2, which is a finding if
  // pen_cut is 1.
  const std::string_view prefix = select.substr(0, at);
  const std::string_view suffix = select.substr(at + 3);
  const std::string_view header = t.header;
  for (std::size_t pos = 0; pos <= header.size(); ++pos) {
    // The two substr calls clamp at the end of the header, so a prefix longer than what is left
    // simply does not match.
    if (header.substr(pos).substr(0, prefix.size()) != prefix) continue;
    const std::size_t digits_begin = pos + prefix.size();
    std::size_t digits_end = digits_begin;
    while (digits_end < header.size() && is_digit(header[digits_end])) ++digits_end;
    // A prefix without a number, or with the wrong text after it, is not a select, and the search
    // goes on behind it.
    if (digits_end == digits_begin) continue;
    if (header.substr(digits_end).substr(0, suffix.size()) != suffix) continue;
    const std::string_view digits = header.substr(digits_begin, digits_end - digits_begin);
    // Anything above three significant digits is not a tool number.
    const auto significant = digits.find_first_not_of('0');
    if (significant != std::string_view::npos && digits.size() - significant > 3) return;
    const int tool = std::stoi(std::string(digits));
    // Ends the whole search, not just this position, because a later select in the header is not
    // considered.
    if (tool > 255 || tool == t.pen_cut) return;
    const std::string found = std::to_string(tool);
    const std::string cut = std::to_string(t.pen_cut);
    problems.push_back("header selects tool " + found + " but pen_cut is " + cut +
                       ": a job would start cutting on tool " + found +
                       " without ever selecting " + cut);
    return;
  }
}

}  // namespace

void check_placeholders(std::vector<std::string>& problems, std::string_view key,
                        std::string_view tmpl, std::span<const std::string_view> allowed) {
  std::size_t pos = 0;
  while (true) {
    const auto open = tmpl.find('{', pos);
    if (open == std::string_view::npos) return;
    const auto close = tmpl.find('}', open + 1);
    // An opening brace without a closing one is taken as literal text and gives no finding.
    if (close == std::string_view::npos) return;
    const std::string_view name = tmpl.substr(open + 1, close - open - 1);
    bool known = false;
    for (auto a : allowed) known = known || a == name;
    // Reported once per occurrence. For "PU{x},{z};" with x and y allowed, only {z} is named;
    // leaving out an allowed name is not a problem.
    if (!known)
      problems.push_back(std::string(key) + ": unknown placeholder {" + std::string(name) +
                         "} (allowed: " + join(allowed) + ")");
    pos = close + 1;
  }
}

// Collects every finding instead of stopping at the first, and an empty result means the profile
// passes. Despite its class it judges the whole profile; the token checks are skipped for gcode.
std::vector<std::string> HpglTokens::validate(const MachineProfile& profile) {
  static constexpr std::string_view kNone[] = {""};
  static constexpr std::string_view kPoint[] = {"x", "y"};
  static constexpr std::string_view kCoords[] = {"coords"};
  static constexpr std::string_view kNumber[] = {"n"};
  // C++ has no zero-length arrays, so the empty list is a span of length 0 over a one-element
  // array.
  const std::span<const std::string_view> none(kNone, 0);

  std::vector<std::string> problems;
  if (profile.schema != 1)
    problems.push_back("schema " + std::to_string(profile.schema) + " is not 1");
  if (::unicode::trim(profile.id).empty()) problems.push_back("id is empty");
  if (::unicode::trim(profile.brand).empty()) problems.push_back("brand is empty");

  if (const HpglTokens* t = hpgl_tokens(profile)) {
    check_placeholders(problems, "header", t->header, none);
    check_placeholders(problems, "footer", t->footer, none);
    check_placeholders(problems, "move_up", t->move_up, kPoint);
    // batch_draws changes what move_down may contain: {coords} when it is on, {x} and {y} when it
    // is off. The same template can therefore pass under one setting and fail under the other.
    if (t->batch_draws)
      check_placeholders(problems, "move_down", t->move_down, kCoords);
    else
      check_placeholders(problems, "move_down", t->move_down, kPoint);
    if (t->tool_select) check_placeholders(problems, "tool_select", *t->tool_select, kNumber);
    if (t->force) check_placeholders(problems, "force", *t->force, kNumber);
    if (t->speed) check_placeholders(problems, "speed", *t->speed, kNumber);
    // Without a select template the pens are never compared, so equal pen numbers are accepted
    // then.
    if (t->tool_select) {
      if (t->pen_cut == t->pen_draw)
        problems.push_back("pen_cut and pen_draw are the same, so a tool select can never fire");
      check_header_tool(problems, *t);
    }
  }

  const auto& heads = profile.capabilities.heads;
  for (std::size_t i = 0; i < heads.size(); ++i) {
    if (::unicode::trim(heads[i].label).empty())
      problems.push_back("head " + std::to_string(i) + " has no label");
    for (std::size_t j = 0; j < i; ++j) {
      if (heads[j].tool != heads[i].tool) continue;
      problems.push_back("head " + std::to_string(i) + " repeats tool " +
                         std::to_string(heads[i].tool));
      // One finding per repeating head is enough: three heads on tool 1 give one finding for head
      // 1 and one for head 2.
      break;
    }
  }
  // An empty list is accepted; only a list of exactly one is refused.
  if (heads.size() == 1)
    problems.push_back("a single head is not a choice: declare none, or declare them all");
  return problems;
}

// Replaces one name at a time over the whole text: "PU{x},{y};" with x = 10 and y = 20 becomes
// "PU10,{y};" and then "PU10,20;". Placeholders without a value stay as they are.
std::string render_template(std::string_view tmpl,
                            std::span<const std::pair<std::string_view, std::string>> values) {
  std::string text(tmpl);
  for (const auto& [name, value] : values) {
    const std::string placeholder = "{" + std::string(name) + "}";
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
      const auto at = text.find(placeholder, pos);
      if (at == std::string::npos) break;
      out.append(text, pos, at - pos);
      out += value;
      // Continues in the old text behind the placeholder, so an inserted value is not searched
      // again for the same name.
      pos = at + placeholder.size();
    }
    out.append(text, pos);
    text = std::move(out);
  }
  return text;
}

SplitTemplate split_template(std::string_view tmpl, std::span<const std::string_view> names) {
  // Name by name, like render_template: a later name is only looked for in
  // the literal text left by the earlier ones.
  SplitTemplate t;
  // A field of -1 marks literal text; zero or more is an index into names.
  t.pieces.push_back({std::string(tmpl), -1});
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string placeholder = "{" + std::string(names[k]) + "}";
    std::vector<SplitTemplate::Piece> next;
    for (auto& piece : t.pieces) {
      // Pieces already turned into fields hold no text to search and are carried over in place,
      // which keeps the order.
      if (piece.field >= 0) {
        next.push_back(std::move(piece));
        continue;
      }
      std::size_t pos = 0;
      for (auto at = piece.literal.find(placeholder); at != std::string::npos;
           at = piece.literal.find(placeholder, pos)) {
        // Skips empty literals, so adjacent placeholders give adjacent fields. "PU{x},{y};" ends
        // as "PU", field 0, ",", field 1, ";".
        if (at > pos) next.push_back({piece.literal.substr(pos, at - pos), -1});
        next.push_back({{}, static_cast<int>(k)});
        pos = at + placeholder.size();
      }
      if (pos < piece.literal.size()) next.push_back({piece.literal.substr(pos), -1});
    }
    t.pieces = std::move(next);
  }
  return t;
}

// Appends to out without clearing it, so several templates can be filled into one buffer. The
// values must follow the order of the names given to split_template; a field beyond the end of
// values adds nothing.
void append_filled(std::string& out, const SplitTemplate& tmpl,
                   std::span<const std::string_view> values) {
  for (const auto& piece : tmpl.pieces) {
    if (piece.field < 0)
      out += piece.literal;
    else if (static_cast<std::size_t>(piece.field) < values.size())
      out += values[static_cast<std::size_t>(piece.field)];
  }
}

}  // namespace profile
