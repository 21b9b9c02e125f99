/*
 * Builds flat packaging nets from parameters and delivers them either as a preview of SVG path
 * data or as cut and fold objects in a document. Both routes go through lay_out, which sets the
 * pieces side by side from the origin, so preview and document share the same geometry. Perforated
 * folds are made only when adding to the document; the preview shows folds whole. The codecs at
 * the top define the JSON form of the parameters and results.
 */
#include "zarvik-editor/cutting/packaging.h"

#include <algorithm>
#include <cmath>

#include "../edit/document_ops.h"
#include "packaging_nets.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-core/json/json.h"

using cutting::FoldStyle;
using cutting::PackagingKind;
using cutting::PackagingParams;
using cutting::SealFlap;

// The words are the JSON spelling of each kind, so changing one changes which input is accepted.
template <>
struct json::Codec<PackagingKind> : json::Enum<PackagingKind> {
  static constexpr json::Word<PackagingKind> words[] = {
      {"tuck_end", PackagingKind::TuckEnd}, {"playing_card", PackagingKind::PlayingCard},
      {"sleeve", PackagingKind::Sleeve},    {"tray", PackagingKind::Tray},
      {"lid_and_base", PackagingKind::LidAndBase}, {"hinged_lid", PackagingKind::HingedLid},
      {"wedge", PackagingKind::Wedge},      {"pillow", PackagingKind::Pillow},
      {"envelope", PackagingKind::Envelope}};
};
template <>
struct json::Codec<SealFlap> : json::Enum<SealFlap> {
  static constexpr json::Word<SealFlap> words[] = {
      {"pointed", SealFlap::Pointed}, {"rounded", SealFlap::Rounded}, {"straight", SealFlap::Straight}};
};
template <>
struct json::Codec<FoldStyle> : json::Enum<FoldStyle> {
  static constexpr json::Word<FoldStyle> words[] = {
      {"score", FoldStyle::Score}, {"perforate", FoldStyle::Perforate}, {"ignore", FoldStyle::Ignore}};
};
template <>
struct json::Codec<PackagingParams> : json::Record<PackagingParams> {
  static constexpr std::string_view name = "PackagingParams";
  static constexpr json::Field fields[] = {
      json::field<&PackagingParams::kind>("kind", json::required),
      json::field<&PackagingParams::length>("length"),
      json::field<&PackagingParams::width>("width"),
      json::field<&PackagingParams::height>("height"),
      json::field<&PackagingParams::tuck>("tuck"),
      json::field<&PackagingParams::dust>("dust"),
      json::field<&PackagingParams::lidHeight>("lidHeight"),
      json::field<&PackagingParams::glueTab>("glueTab"),
      json::field<&PackagingParams::thickness>("thickness"),
      json::field<&PackagingParams::radius>("radius"),
      json::field<&PackagingParams::clearance>("clearance"),
      json::field<&PackagingParams::frontHeight>("frontHeight"),
      json::field<&PackagingParams::angleDeg>("angleDeg"),
      json::field<&PackagingParams::facets>("facets"),
      json::field<&PackagingParams::curve>("curve"),
      json::field<&PackagingParams::sealFlap>("sealFlap"),
      json::field<&PackagingParams::reverse>("reverse"),
      json::field<&PackagingParams::notch>("notch"),
      json::field<&PackagingParams::fold>("fold"),
      json::field<&PackagingParams::perfDash>("perfDash"),
      json::field<&PackagingParams::perfGap>("perfGap")};
};
template <>
struct json::Codec<cutting::PackagingPiecePreview> : json::Record<cutting::PackagingPiecePreview> {
  static constexpr std::string_view name = "PackagingPiecePreview";
  static constexpr json::Field fields[] = {json::field<&cutting::PackagingPiecePreview::name>("name"),
                                           json::field<&cutting::PackagingPiecePreview::cut>("cut"),
                                           json::field<&cutting::PackagingPiecePreview::fold>("fold")};
};
template <>
struct json::Codec<cutting::PackagingPreview> : json::Record<cutting::PackagingPreview> {
  static constexpr std::string_view name = "PackagingPreview";
  static constexpr json::Field fields[] = {json::field<&cutting::PackagingPreview::width>("width"),
                                           json::field<&cutting::PackagingPreview::height>("height"),
                                           json::field<&cutting::PackagingPreview::pieces>("pieces")};
};
template <>
struct json::Codec<cutting::PackagingPieceIds> : json::Record<cutting::PackagingPieceIds> {
  static constexpr std::string_view name = "PackagingPieceIds";
  static constexpr json::Field fields[] = {json::field<&cutting::PackagingPieceIds::name>("name"),
                                           json::field<&cutting::PackagingPieceIds::cut>("cut"),
                                           json::field<&cutting::PackagingPieceIds::fold>("fold")};
};

namespace cutting {
namespace {

constexpr double kPieceGap = 10 * kPxPerMm;

// `cut` and `fold` are already shifted into the layout, while `fold_lines` keep the net's own
// coordinates. Dashes are cut from those lines later, so `shift` is kept to bring them to the same
// place.
struct Placed {
  std::string name;
  model::VectorPath cut, fold;
  std::vector<nets::NetLine> fold_lines;
  curve::Affine shift;
};

struct Layout {
  double width = 0, height = 0;
  std::vector<Placed> pieces;
};

// Puts the pieces in one row with their tops at y 0. Pieces 100 and 60 wide start at 0 and 100 +
// kPieceGap, and the total width is 160 + kPieceGap, with no gap after the last. An error from
// nets::build is passed on to the caller.
kv::Result<Layout> lay_out(const PackagingParams& p) {
  KV_TRY(std::vector<nets::NetPiece> pieces, nets::build(p));
  Layout out;
  double x = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    model::VectorPath cut = nets::cut_path(pieces[i].net);
    const auto box = curve::bounding_box(path::to_bezpath(cut));
    const double x0 = box ? box->x0 : 0, y0 = box ? box->y0 : 0, w = box ? box->width() : 0, h = box ? box->height() : 0;
    // Cancels the piece's own box corner, so nets may be drawn anywhere, even at negative
    // coordinates. A cut path without a box counts as zero in size and position.
    const curve::Affine shift = curve::Affine::translate({x - x0, -y0});
    path::apply_affine(cut, shift);
    model::VectorPath fold = nets::line_path(pieces[i].net.folds);
    path::apply_affine(fold, shift);
    out.pieces.push_back({pieces[i].name, std::move(cut), std::move(fold), pieces[i].net.folds, shift});
    x += w;
    out.width = x;
    out.height = std::max(out.height, h);
    if (i + 1 < pieces.size()) x += kPieceGap;
  }
  return out;
}

// More dashes than this on one piece (a tie or cut typed far too small)
// and the folds stay whole rather than the page stalling on them.
constexpr double kMaxDashes = 50000;

// Checks the dash and gap and bounds the work before any dash is made. The limit applies to each
// piece, but one piece over it makes the answer false for all.
bool perforable(const std::vector<Placed>& pieces, double dash, double gap) {
  if (!(dash > 0 && gap > 0 && std::isfinite(dash) && std::isfinite(gap))) return false;
  for (const Placed& piece : pieces) {
    double count = 0;
    // An upper estimate: a line of 100 with dash 3 and gap 2 counts floor(102 / 5) + 1 = 21
    // dashes, where perforation() makes 20. Counting in double avoids integer overflow for tiny
    // periods.
    for (const nets::NetLine& line : piece.fold_lines) count += std::floor((nets::line_length(line) + gap) / (dash + gap)) + 1;
    // Written as a negated comparison so that a NaN count is refused too.
    if (!(count <= kMaxDashes)) return false;
  }
  return true;
}

// Dashes are cut in the net's coordinates and shifted afterwards, so they land on the same lines
// as the whole folds would.
model::VectorPath perforated(const Placed& piece, double dash, double gap) {
  std::vector<nets::NetLine> dashes;
  for (const nets::NetLine& line : piece.fold_lines) {
    const double len = nets::line_length(line);
    if (len < 1e-9) continue;
    for (const auto& [s0, s1] : perforation(len, dash, gap)) dashes.push_back(nets::line_part(line, s0, s1));
  }
  model::VectorPath out = nets::line_path(dashes);
  path::apply_affine(out, piece.shift);
  return out;
}

}  // namespace

kv::Result<PackagingParams> read_packaging_params(std::string_view text) { return json::from_json<PackagingParams>(text); }

// Gives the start and end of each dash along a line, centred so that both ends keep an equal
// remainder. Length 100 with dash 3 and gap 2 has room for 20 dashes and starts at 1, so they run
// from 1 to 4 up to 96 to 99. The sum of dash and gap must be above zero, which perforable()
// ensures for the calls here.
std::vector<std::pair<double, double>> perforation(double length, double dash, double gap) {
  // The length to the nearest thousandth, so a line a hair short of a whole
  // number of periods does not lose its last dash.
  const double L = std::round(length * 1000) / 1000;
  const double period = dash + gap;
  // The last dash needs no gap after it, hence L + gap. A line shorter than one dash still gets
  // one: length 2 with dash 3 yields a single dash from 0 to 2.
  const double n = std::max(1.0, std::floor((L + gap) / period));
  const double s0 = std::max(0.0, (L + gap - n * period) / 2);
  std::vector<std::pair<double, double>> out;
  for (double k = 0; k < n; ++k) {
    const double a = s0 + k * period;
    if (a >= length) break;
    // Ends are held to the true length, since L may have been rounded up: 97.9996 is counted as
    // 98, and its last dash runs from 95 to 97.9996.
    out.emplace_back(a, std::min(a + dash, length));
  }
  return out;
}

kv::Result<PackagingPreview> packaging_preview(const PackagingParams& params) {
  KV_TRY(Layout layout, lay_out(params));
  PackagingPreview out{layout.width, layout.height, {}};
  for (const Placed& piece : layout.pieces)
    out.pieces.push_back({piece.name, path::to_svg_data(piece.cut), path::to_svg_data(piece.fold)});
  return out;
}

std::string preview_json(const PackagingPreview& preview) { return json::to_json_compact(preview); }
std::string piece_ids_json(const std::vector<PackagingPieceIds>& ids) { return json::to_json_compact(ids); }

kv::Result<std::vector<PackagingPieceIds>> add_packaging(model::Document& doc, const PackagingParams& params, double x,
                                                         double y) {
  KV_TRY(Layout layout, lay_out(params));
  // Cut and fold objects share this transform, which keeps the folds aligned with their piece. A
  // non-finite x or y becomes zero.
  const model::Transform at{1, 0, 0, 1, edit::finite_or_zero(x), edit::finite_or_zero(y)};
  // Decided once for all pieces, so one net never mixes dashed and whole folds.
  const bool perforate =
      params.fold == FoldStyle::Perforate && perforable(layout.pieces, params.perfDash, params.perfGap);
  std::vector<PackagingPieceIds> out;
  for (Placed& piece : layout.pieces) {
    model::Object cut = edit::new_object(doc, "Cut lines", "packaging", model::Geometry{std::move(piece.cut)}, at);
    cut.style.fill.reset();
    // perforated() works from fold_lines and shift, so moving piece.cut out above does not affect
    // it.
    model::VectorPath fold_path = perforate ? perforated(piece, params.perfDash, params.perfGap) : std::move(piece.fold);
    model::Object fold = edit::new_object(doc, "Fold lines", "packaging", model::Geometry{std::move(fold_path)}, at);
    fold.style.fill.reset();
    fold.style.stroke = edit::default_stroke(model::Color{0x25, 0x63, 0xeb, 255});
    model::ObjectPlot plot;
    // A perforation that cannot be made leaves whole folds, which are drawn
    // like scores rather than cut through.
    plot.role = perforate ? model::Role::Cut
                : params.fold == FoldStyle::Ignore ? model::Role::Ignore
                                                   : model::Role::Draw;
    // Relies on the stroke assigned above. This dash is only a drawing style; the path itself
    // stays whole.
    if (params.fold == FoldStyle::Ignore) fold.style.stroke->dash = {3 * kPxPerMm, 1.5 * kPxPerMm};
    fold.plot = plot;
    // The ids are copied here because both objects are moved into the document next. The fold goes
    // in second and so lies above its cut.
    PackagingPieceIds ids{piece.name, cut.id, fold.id};
    edit::add_on_top(doc, std::move(cut));
    edit::add_on_top(doc, std::move(fold));
    out.push_back(std::move(ids));
  }
  return out;
}

}  // namespace cutting
