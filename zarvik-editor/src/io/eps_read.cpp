/*
 * Turns EPS and Illustrator bytes into documents. read_eps strips a binary DOS wrapper if there is
 * one, finds the page box in the comments, runs the PostScript and builds a document from the
 * paths it painted. read_ai looks at the first bytes to choose between that route and the PDF
 * reader, and gives a list of documents either way. Both draw on the caller's ImportBudget, and
 * failures come back as messages meant for the user.
 */
#include <cmath>
#include <cstdint>
#include <optional>

#include "ps_interp.h"
#include "ps_value.h"
#include "zarvik-editor/io/eps.h"
#include "zarvik-editor/io/pdf.h"

namespace imports {
namespace {

bool dos_eps(std::string_view b) {
  return b.size() >= 4 && static_cast<std::uint8_t>(b[0]) == 0xC5 && static_cast<std::uint8_t>(b[1]) == 0xD0 &&
         static_cast<std::uint8_t>(b[2]) == 0xD3 && static_cast<std::uint8_t>(b[3]) == 0xC6;
}

// Reads four bytes, lowest first, by starting from the highest: 1E 00 00 00 gives 30. The caller
// must make sure that at + 4 is within b.
std::uint32_t le32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool read_number(std::string_view w, double& out) {
  if (w.empty() || w.size() > 60) return false;
  // strtod needs a terminated string, which a view into the file is not.
  const std::string s(w);
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole word has to be consumed, so "12pt" is refused, as are "nan" and "inf".
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// The last readable box line of a kind: exactly four finite numbers.
std::optional<Box> box_line(std::string_view line, std::size_t after) {
  std::vector<double> n;
  std::size_t i = after;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    double v = 0;
    if (i > start && read_number(line.substr(start, i - start), v)) n.push_back(v);
  }
  // A deferred box such as "(atend)" holds no number and ends here, so it leaves an earlier or
  // later readable box in force.
  if (n.size() != 4) return std::nullopt;
  // Corners may come in either order: 10 20 5 40 becomes x from 5 to 10 and y from 20 to 40.
  return Box{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
}

// Scans every line, since the box may stand in the trailer, and keeps the last readable one of
// each kind. The high-resolution box wins if it has an area; otherwise the plain one is tried, and
// without either the result is empty.
std::optional<Box> bounding_box(std::string_view s) {
  std::optional<Box> plain, hires;
  std::size_t p = 0;
  while (p < s.size()) {
    std::size_t e = s.find_first_of("\r\n", p);
    if (e == std::string_view::npos) e = s.size();
    const std::string_view line = s.substr(p, e - p);
    constexpr std::string_view kHi = "%%HiResBoundingBox:", kPlain = "%%BoundingBox:";
    if (line.substr(0, kHi.size()) == kHi) {
      if (auto b = box_line(line, kHi.size())) hires = b;
    } else if (line.substr(0, kPlain.size()) == kPlain) {
      if (auto b = box_line(line, kPlain.size())) plain = b;
    }
    // With CR LF endings this leaves an empty line between the two characters, which matches
    // neither prefix.
    p = e + 1;
  }
  for (const auto& b : {hires, plain})
    if (b && b->x1 > b->x0 && b->y1 > b->y0) return b;
  return std::nullopt;
}

// Illustrator's operators are switched on by an Illustrator header: its
// name on the creator line, its own comments (%AI...) or its procedure set.
// A comment elsewhere that names it is no such header.
bool illustrator_mode(std::string_view s) {
  const std::string_view head = s.substr(0, 8192);
  if (head.find("\n%AI") != std::string_view::npos || head.find("\r%AI") != std::string_view::npos ||
      head.find("Adobe_Illustrator") != std::string_view::npos)
    return true;
  constexpr std::string_view kCreator = "%%Creator:";
  for (std::size_t at = head.find(kCreator); at != std::string_view::npos; at = head.find(kCreator, at + 1)) {
    // The key counts only at the start of a line, not inside other text.
    if (at > 0 && head[at - 1] != '\n' && head[at - 1] != '\r') continue;
    const std::size_t end = head.find_first_of("\r\n", at);
    if (head.substr(at, end == std::string_view::npos ? end : end - at).find("Adobe Illustrator") !=
        std::string_view::npos)
      return true;
  }
  return false;
}

bool has_objects(const model::Document& doc) {
  for (const auto& layer : doc.layers)
    if (!layer.objects.empty()) return true;
  return false;
}

}  // namespace

kv::Result<model::Document> read_eps(std::string_view bytes, std::string_view format, ImportBudget& budget) {
  std::string_view s = bytes;
  if (s.size() >= 12 && dos_eps(s)) {
    // Bytes 4 to 11 hold the offset and length of the PostScript part. The offset is clamped
    // first, so the subtraction for the length cannot wrap and substr cannot throw: in a file of
    // 1000 bytes, offset 30 and length 5000 give 970 bytes.
    const std::size_t offset = std::min<std::size_t>(le32(s, 4), s.size());
    const std::size_t length = std::min<std::size_t>(le32(s, 8), s.size() - offset);
    s = s.substr(offset, length);
  }
  const std::string_view head = s.substr(0, 1024);
  // Without a "%!" near the start, a slash there together with a "def" anywhere is enough to try
  // the text as PostScript.
  const bool accepted = head.find("%!") != std::string_view::npos ||
                        (head.find('/') != std::string_view::npos && s.find("def") != std::string_view::npos);
  if (!accepted) return kv::fail("Not a readable " + upper(format) + " file.");
  const std::optional<Box> box = bounding_box(s);
  PsRun run = run_postscript(s, illustrator_mode(s), budget, kMaxPsTokens, box);
  // Painted paths that make no object (only moves, or points past any
  // number) are no artwork either.
  auto doc = build_document(run.painted, box, format);
  // The order matters: the document may be looked into only once the result is known to be good.
  if (!doc.ok() || !has_objects(*doc))
    return kv::fail("No vector artwork was found in the " + upper(format) + " file. Text and images are not imported.");
  return doc;
}

kv::Result<std::vector<model::Document>> read_ai(std::string_view bytes, ImportBudget& budget) {
  // Wraps the single document of an EPS read in a list and passes an error through unchanged.
  const auto one = [](kv::Result<model::Document> r) -> kv::Result<std::vector<model::Document>> {
    if (!r.ok()) return std::move(r).error();
    std::vector<model::Document> docs;
    docs.push_back(std::move(r).value());
    return docs;
  };
  // Tested before the text markers, because a wrapped file starts with binary bytes and read_eps
  // has to unwrap it.
  if (dos_eps(bytes)) return one(read_eps(bytes, "ai", budget));
  const std::string_view head = bytes.substr(0, 2048);
  // PDF is tried before PostScript, so a head that holds both markers is read as PDF.
  if (head.find("%PDF") != std::string_view::npos) {
    auto r = read_pdf(bytes, "ai", budget);
    // This depends on the wording of read_pdf's message: if its opening words change, the hint
    // about the save option is lost and the plain message is returned.
    if (!r.ok() && r.message().rfind("No vector artwork", 0) == 0)
      return kv::fail(
          "No vector artwork was found. If the file was saved without \"Create PDF Compatible File\", save it "
          "again from Illustrator with that option on.");
    return r;
  }
  if (head.find("%!") != std::string_view::npos) return one(read_eps(bytes, "ai", budget));
  return kv::fail("Not an Illustrator file this importer can read.");
}

}  // namespace imports
