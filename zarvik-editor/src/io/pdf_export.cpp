/*
 * Turns a document into a complete one-page PDF, built in memory as four numbered objects followed
 * by a cross-reference table. The painter appends drawing operators to a content string while
 * paint_document drives it, and remembers the opacities it meets. Its resource dictionary is
 * therefore asked for only after painting has ended. Byte offsets are noted as the objects are
 * appended, so nothing may later be inserted ahead of them.
 */
#include "zarvik-editor/io/pdf_export.h"

#include <cmath>
#include <cstdio>

#include "vector_paint.h"
#include "zarvik-editor/io/export_frame.h"

namespace exports {
namespace {

constexpr PathWords kPdfWords{"m", "l", "c", "h"};

class PdfPainter final : public PathPainter {
 public:
  explicit PdfPainter(std::string& out) : out_(out) {}

  // Opacities are keyed by thousandths, matching the three decimals resources() prints: 0.5 and
  // 0.5002 both give key 500 and share one /GS entry. The index is the entry's name in the
  // content, so keys_ and values_ must grow together and keep their order.
  void begin_object(double opacity) override {
    if (opacity >= 1) return;
    const long key = std::lround(opacity * 1000);
    std::size_t n = 0;
    while (n < keys_.size() && keys_[n] != key) ++n;
    if (n == keys_.size()) {
      keys_.push_back(key);
      values_.push_back(opacity);
    }
    out_ += "q\n/GS" + std::to_string(n) + " gs\n";
    before_q_ = line_;
  }
  void end_object(double opacity) override {
    if (opacity < 1) {
      out_ += "Q\n";
      // Q brings back the cap and join in force at q, so the record must go back too, or
      // settings() could skip a J or j that is needed.
      line_ = before_q_;
    }
  }
  void fill(const curve::BezPath& path, const model::Color& color) override {
    color_op(color, "rg");
    append_path(out_, path, kPdfWords);
    out_ += "f\n";
  }
  void fill_and_stroke(const curve::BezPath& path, const model::Color& fill, const StrokeSettings& stroke) override {
    color_op(fill, "rg");
    settings(stroke);
    append_path(out_, path, kPdfWords);
    out_ += "B\n";
  }
  void stroke(const curve::BezPath& path, const StrokeSettings& stroke) override {
    settings(stroke);
    append_path(out_, path, kPdfWords);
    out_ += "S\n";
  }

  // The page's resources for the opacities met.
  std::string resources() const {
    if (values_.empty()) return "<< >>";
    std::string r = "<< /ExtGState << ";
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const std::string o = fixed(values_[i], 3);
      r += "/GS" + std::to_string(i) + " << /Type /ExtGState /ca " + o + " /CA " + o + " >> ";
    }
    return r + ">> >>";
  }

 private:
  void color_op(const model::Color& c, const char* op) {
    append_rgb(out_, c);
    out_ += ' ';
    out_ += op;
    out_ += '\n';
  }
  void settings(const StrokeSettings& s) {
    color_op(s.color, "RG");
    append_fixed(out_, s.width, 4);
    out_ += " w\n";
    append_dash(out_, s.dash);
    out_ += " d\n";
    const LineStyle want = LineStyle::of(s);
    if (want.cap != line_.cap) out_ += std::to_string(want.cap) + " J\n";
    if (want.join != line_.join) out_ += std::to_string(want.join) + " j\n";
    line_ = want;
  }

  std::string& out_;
  std::vector<long> keys_;
  std::vector<double> values_;
  LineStyle line_, before_q_;
};

// A cross-reference entry is exactly 20 bytes, hence the space before the line break. The first
// object, after the 15-byte header, gets `0000000015 00000 n `.
std::string offset_line(std::size_t at) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", at);
  return buf;
}

}  // namespace

std::string write_pdf(const model::Document& doc) {
  // Scales by 0.75 and flips y, since PDF's y axis points up: at height 100, y = 0 lands at 75 and
  // y = 100 at 0.
  std::string content = "0.750000 0 0 -0.750000 0 ";
  append_fixed(content, doc.height * 0.75, 4);
  content += " cm\n";
  if (doc.background && doc.background->a != 0) {
    // Marked as the page's background artifact: viewers paint it, and our
    // importer leaves it out, so reading the file back gives no page-sized
    // object.
    content += "/Artifact << /Type /Background >> BDC\n";
    append_rgb(content, *doc.background);
    content += " rg\n0.0000 0.0000 ";
    append_fixed(content, doc.width, 4);
    content += ' ';
    append_fixed(content, doc.height, 4);
    content += " re\nf\nEMC\n";
  }
  PdfPainter painter(content);
  paint_document(doc, painter);

  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::size_t offsets[4];
  offsets[0] = out.size();
  out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  offsets[1] = out.size();
  out += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
  offsets[2] = out.size();
  out += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + fixed(doc.width * 0.75, 4) + " " +
         fixed(doc.height * 0.75, 4) + "] /Resources " + painter.resources() + " /Contents 4 0 R >>\nendobj\n";
  offsets[3] = out.size();
  // /Length counts the content alone; the line break before endstream lies outside it.
  out += "4 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n";
  out += content;
  out += "\nendstream\nendobj\n";
  const std::size_t xref = out.size();
  out += "xref\n0 5\n0000000000 65535 f \n";
  for (std::size_t at : offsets) out += offset_line(at);
  out += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::vector<std::uint8_t> to_pdf(const model::Document& doc, const std::vector<std::uint64_t>& ids) {
  const std::string text = write_pdf(export_document(doc, ids));
  return {text.begin(), text.end()};
}

}  // namespace exports
