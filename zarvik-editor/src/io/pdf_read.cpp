/*
 * Turns PDF bytes into documents, one for each page it gets to. read_pdf scans the objects,
 * unpacks object streams into the same table, and then finds the pages through the tree or,
 * failing that, by their type. Each page's content is interpreted into painted paths, and these
 * are built into a document. Pages hold plain pointers into the PdfFile, so its table must be
 * complete before the walk and unchanged after it. One ImportBudget runs through all the stages,
 * and when it is spent the pages finished so far are kept.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "pdf_content.h"
#include "pdf_filters.h"
#include "pdf_objects.h"
#include "zarvik-editor/io/pdf.h"

namespace imports {
namespace {

// The root has depth 0 and the limit itself is still read, so the tree can be 17 levels deep.
constexpr int kMaxTreeDepth = 16;
constexpr std::size_t kMaxPages = 9999;
// A double, because it bounds the stream's own count before that is cast to an integer.
constexpr double kMaxObjStm = 65536;

// Borrowed pointers into the object table; null means that no value has been found yet.
struct Page {
  const PdfDict* dict = nullptr;
  const PdfDict* resources = nullptr;
  const PdfValue* media = nullptr;
  const PdfValue* crop = nullptr;
  const PdfValue* rotate = nullptr;
};

// The header may start anywhere in the first 4096 bytes, so leading junk is tolerated. A file
// without a header still passes if " obj" occurs somewhere.
bool accepted(std::string_view bytes) {
  if (bytes.size() < 4) return false;
  return bytes.substr(0, 4096).find("%PDF") != std::string_view::npos ||
         bytes.find(" obj") != std::string_view::npos;
}

void read_object_streams(PdfFile& file, ImportBudget& budget) {
  // The numbers are gathered before anything is unpacked, as unpacking writes to the map being
  // looped over. Object streams that only appear by unpacking are therefore not opened.
  std::vector<std::uint32_t> streams;
  for (const auto& [n, v] : file.objects)
    if (v.kind == PdfValue::Stream) {
      const PdfValue* type = file.get(*v.dict, "Type");
      if (type && type->is_name("ObjStm")) streams.push_back(n);
    }
  for (std::uint32_t n : streams) {
    // An object stream read before may have put another object under this
    // one's number.
    const auto at_n = file.objects.find(n);
    if (at_n == file.objects.end() || at_n->second.kind != PdfValue::Stream || !at_n->second.dict) continue;
    // A copy, since an object inside may be stored under number n and replace the entry while its
    // stream is still in use.
    const PdfValue stream = at_n->second;
    double count = 0, first = 0;
    if (!file.number(stream.dict->find("N"), count) || !file.number(stream.dict->find("First"), first)) continue;
    auto data = decode_stream(file, stream, budget);
    if (!data.ok()) continue;
    const std::string& s = *data;
    if (!budget.scanned(s.size())) {
      // Both ways out after decoding give the decoded size back, as the text is freed with `data`.
      budget.give(s.size());
      break;
    }
    Lexer head(s);
    // Clamping comes before the cast, which would be undefined for a huge count.
    const long pairs = static_cast<long>(std::clamp(count, 0.0, kMaxObjStm));
    std::vector<std::pair<std::uint32_t, double>> index;
    for (long i = 0; i < pairs; ++i) {
      // The two are initialised from left to right, so the object number is read before its
      // offset. With First at 10, the head "11 0 12 45" puts object 11 at byte 10 and object 12 at
      // byte 55.
      const Token num = head.next(), off = head.next();
      if (num.kind != Token::Number || off.kind != Token::Number) break;
      index.emplace_back(static_cast<std::uint32_t>(std::clamp(num.num, 0.0, 4294967295.0)), off.num);
    }
    // Offsets may all point at the same large value: each parse is counted
    // as what it keeps and the bytes it read.
    for (const auto& [obj, off] : index) {
      const double at = first + off;
      if (budget.spent) break;
      // Written as a negation so that a NaN is refused too, before the cast below.
      if (!(at >= 0 && at < static_cast<double>(s.size()))) continue;
      // Values copy their text out of s, so they stay valid after the decoded data is gone.
      Lexer lex(s, static_cast<std::size_t>(at), budget);
      PdfValue v = lex.value();
      budget.step((lex.pos() - static_cast<std::size_t>(at)) / 64 + 1);
      if (budget.take(kObjectEntryBytes)) file.objects[obj] = std::move(v);
    }
    budget.give(s.size());
    if (budget.spent) break;
  }
}

// Fills only what is still null. Resources must lead to a dictionary, while the other three are
// kept whatever their kind and checked where they are used.
void inherit(const PdfFile& file, const PdfDict& node, Page& page) {
  if (!page.resources)
    if (const PdfValue* r = file.get(node, "Resources")) page.resources = file.dict(*r);
  if (!page.media) page.media = file.get(node, "MediaBox");
  if (!page.crop) page.crop = file.get(node, "CropBox");
  if (!page.rotate) page.rotate = file.get(node, "Rotate");
}

// Depth first, each node once; attributes from the nearest node having them.
void walk(const PdfFile& file, const PdfValue& ref, Page inherited, int depth,
          std::set<std::uint32_t>& seen, std::vector<Page>& pages) {
  if (depth > kMaxTreeDepth || pages.size() >= kMaxPages) return;
  // Stops cycles and a node listed twice. Nodes written directly in Kids have no number to
  // remember and are held by the depth limit alone.
  if (ref.kind == PdfValue::Ref && !seen.insert(ref.ref()).second) return;
  const PdfDict* node = file.dict(ref);
  if (!node) return;
  Page here;
  inherit(file, *node, here);
  // The node's own attributes are read first, so the parent's only fill the gaps.
  if (!here.resources) here.resources = inherited.resources;
  if (!here.media) here.media = inherited.media;
  if (!here.crop) here.crop = inherited.crop;
  if (!here.rotate) here.rotate = inherited.rotate;
  const PdfValue* type = file.get(*node, "Type");
  const PdfValue* kids = file.get(*node, "Kids");
  // A node without a Kids array counts as a page even when its Type is missing or different.
  if ((type && type->is_name("Page")) || !kids || kids->kind != PdfValue::Array) {
    here.dict = node;
    pages.push_back(here);
    return;
  }
  for (const auto& kid : *kids->array) {
    walk(file, kid, here, depth + 1, seen, pages);
    if (pages.size() >= kMaxPages) return;
  }
}

std::optional<Box> box_of(const PdfFile& file, const PdfValue* v) {
  if (!v || v->kind != PdfValue::Array || v->array->size() < 4) return std::nullopt;
  double n[4];
  for (int i = 0; i < 4; ++i)
    if (!file.number(&(*v->array)[i], n[i])) return std::nullopt;
  // The corners may come in either order: [612 792 0 0] gives the box from (0, 0) to (612, 792).
  // One without width or height is refused below.
  Box b{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
  if (!(b.x1 > b.x0 && b.y1 > b.y0)) return std::nullopt;
  return b;
}

// Entries of an array are passed on unresolved, while a single Contents value is resolved first.
// The order is kept, as one stream may go on where the last stopped.
std::vector<const PdfValue*> page_streams(const PdfFile& file, const PdfDict& page) {
  const PdfValue* c = page.find("Contents");
  if (!c) return {};
  std::vector<const PdfValue*> streams;
  const PdfValue& r = file.resolve(*c);
  if (r.kind == PdfValue::Array) for (const auto& s : *r.array) streams.push_back(&s);
  else streams.push_back(&r);
  return streams;
}

}  // namespace

kv::Result<std::vector<model::Document>> read_pdf(std::string_view bytes, std::string_view format,
                                                  ImportBudget& budget) {
  if (!accepted(bytes)) return kv::fail("Not a PDF file.");
  PdfFile file;
  file.bytes = bytes;
  file.budget = &budget;
  {
    // The object table may take three quarters of the budget: the pages are
    // read in the rest, so a file of endless objects still shows its pages.
    const std::size_t whole = budget.limit;
    budget.limit = whole / 4 * 3;
    scan_objects(file, budget);
    read_object_streams(file, budget);
    budget.limit = whole;
    // `spent` may have been set by the lowered limit alone. It is worked out anew, so only a step
    // count over its own limit still stops the pages.
    budget.spent = budget.steps > budget.step_limit;
  }
  if (file.objects.empty()) return kv::fail("Not a readable PDF file.");
  // Checked after the object streams are read, so that an Encrypt reference can be resolved; one
  // that leads to null does not count.
  if (const PdfValue* enc = file.trailer.find("Encrypt"); enc && file.resolve(*enc).kind != PdfValue::Null)
    return kv::fail("The PDF is encrypted. Save an unprotected copy from a PDF viewer and import that.");

  std::vector<Page> pages;
  const PdfValue* root_ref = file.trailer.find("Root");
  const PdfDict* root = root_ref ? file.dict(*root_ref) : nullptr;
  if (root)
    if (const PdfValue* tree = root->find("Pages")) {
      std::set<std::uint32_t> seen;
      walk(file, *tree, Page{}, 0, seen, pages);
    }
  // Without a usable tree, every object of type Page is taken in number order. Only its own
  // attributes are read here, none from a parent.
  if (pages.empty())
    for (const auto& [n, v] : file.objects) {
      const PdfDict* d = file.dict(v);
      const PdfValue* type = d ? file.get(*d, "Type") : nullptr;
      if (!type || !type->is_name("Page")) continue;
      Page p;
      p.dict = d;
      inherit(file, *d, p);
      pages.push_back(p);
      if (pages.size() >= kMaxPages) break;
    }
  if (pages.empty()) return kv::fail("No pages were found in the PDF.");

  // Numbers of the optional content groups that the default configuration turns off. A group
  // written directly has no number and is left out.
  std::set<std::uint32_t> off;
  if (root)
    if (const PdfValue* ocp = file.get(*root, "OCProperties"))
      if (const PdfDict* ocd = file.dict(*ocp))
        if (const PdfValue* d = file.get(*ocd, "D"))
          if (const PdfDict* dd = file.dict(*d))
            if (const PdfValue* list = file.get(*dd, "OFF"); list && list->kind == PdfValue::Array)
              for (const auto& g : *list->array)
                if (g.kind == PdfValue::Ref) off.insert(g.ref());

  PdfPageContext ctx{&file, &off, &budget};
  std::vector<model::Document> docs;
  bool painted = false;
  if (pages.size() >= kMaxPages) budget.partial = true;
  for (const Page& page : pages) {
    // Each page is an artboard of its own, whatever it paints.
    if (!budget.paint(0)) break;
    // The page is the crop box cut to the media box; a crop box that misses
    // the media box altogether leaves the media box.
    const Box media = box_of(file, page.media).value_or(Box{0, 0, 612, 792});
    std::optional<Box> box = box_of(file, page.crop);
    if (box) {
      // A crop box of (-10, -10) to (700, 500) on that default page is cut to (0, 0) to (612,
      // 500).
      box = Box{std::max(box->x0, media.x0), std::max(box->y0, media.y0), std::min(box->x1, media.x1),
                std::min(box->y1, media.y1)};
      if (!(box->x1 > box->x0 && box->y1 > box->y0)) box.reset();
    }
    if (!box) box = media;
    double rot = 0;
    file.number(page.rotate, rot);
    // fmod brings the angle into the range of long before the cast; adding 360 then makes it
    // positive, so -90 becomes 270.
    const long r = ((static_cast<long>(std::fmod(rot, 360.0)) % 360) + 360) % 360;
    const double w = box->x1 - box->x0, h = box->y1 - box->y0;
    // The initial matrix turns the page clockwise onto (0, 0)-(w', h').
    Matrix ctm{1, 0, 0, 1, -box->x0, -box->y0};
    Box out_box = *box;
    if (r == 90 || r == 180 || r == 270) {
      Matrix turn;
      // With w = 200 and h = 100, the corner (0, 0) goes to (0, 200) and (200, 0) goes to (0, 0),
      // inside an output box of 100 by 200.
      if (r == 90) turn = {0, -1, 1, 0, 0, w};
      if (r == 180) turn = {-1, 0, 0, -1, w, h};
      if (r == 270) turn = {0, 1, -1, 0, h, 0};
      ctm = ctm.then(turn);
      out_box = r == 180 ? Box{0, 0, w, h} : Box{0, 0, h, w};
    } else {
      // Any other angle is treated as no rotation. The shift to the origin is dropped as well,
      // because out_box still has the page's own coordinates.
      ctm = Matrix{};
    }
    std::vector<PaintedPath> paths = interpret_page(ctx, page_streams(file, *page.dict), page.resources, ctm);
    painted = painted || !paths.empty();
    KV_TRY(model::Document doc, build_document(paths, out_box, format));
    docs.push_back(std::move(doc));
    if (budget.spent) break;  // as at a cap: the pages read so far are kept
  }
  // Empty pages get a document too; the import fails only if no page gave a path.
  if (!painted) return kv::fail("No vector artwork was found in the PDF. Text and images are not imported.");
  return docs;
}

}  // namespace imports
