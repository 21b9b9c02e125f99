/*
 * Checks the templates that draw flat nets for boxes, sleeves and envelopes. defaults() supplies a
 * valid set of parameters for each kind, and the tests alter single fields from there.
 * packaging_preview checks the parameters and works out the net without a document, while
 * add_packaging places the same net as cut and fold objects. Nets are compared as JSON with a
 * golden file, refusals by their exact sentence, and the split of a fold into dashes by numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cutting_fixture.h"
#include "golden.h"
#include "zarvik-core/geom/curve.h"
#include "zarvik-core/geom/path.h"
#include "zarvik-editor/cutting/packaging.h"

namespace {

using cutting::PackagingKind;
using cutting::PackagingParams;
// Sizes are written in millimetres and multiplied by this, because the parameters are in pixels.
constexpr double mm = cutting::kPxPerMm;

// The dialog's defaults for each template, in pixels.
PackagingParams defaults(PackagingKind kind) {
  // Fields not set here, such as tuck, dust and frontHeight, keep their initial values, for which
  // each template must still give a valid net.
  PackagingParams p;
  p.kind = kind;
  p.glueTab = 10 * mm, p.thickness = 0.4 * mm, p.radius = 3 * mm;
  p.perfDash = 2 * mm, p.perfGap = 2 * mm;
  // The order is length, width, height. Wedge, pillow and envelope pass a width of 0 and are still
  // accepted, so for them the width is not checked.
  auto body = [&](double l, double w, double h) { p.length = l * mm, p.width = w * mm, p.height = h * mm; };
  switch (kind) {
    case PackagingKind::TuckEnd: body(65, 20, 90); break;
    case PackagingKind::PlayingCard: body(64.5, 20, 90), p.notch = true; break;
    case PackagingKind::Sleeve: body(70, 25, 100); break;
    case PackagingKind::Tray: body(100, 70, 30); break;
    case PackagingKind::LidAndBase: body(100, 70, 30), p.lidHeight = 20 * mm, p.clearance = 1 * mm; break;
    case PackagingKind::HingedLid: body(100, 70, 30), p.lidHeight = 25 * mm, p.clearance = 1 * mm; break;
    case PackagingKind::Wedge: body(130, 0, 40), p.angleDeg = 45, p.facets = 3; break;
    case PackagingKind::Pillow: body(80, 0, 120), p.curve = 18 * mm; break;
    case PackagingKind::Envelope: body(184.15, 0, 133.35); break;
  }
  return p;
}

// The order of this list is the order of the lines in the golden file, so a new kind belongs at
// the end unless that file is written anew.
constexpr PackagingKind kAll[] = {PackagingKind::TuckEnd,    PackagingKind::PlayingCard, PackagingKind::Sleeve,
                                  PackagingKind::Tray,       PackagingKind::LidAndBase,  PackagingKind::HingedLid,
                                  PackagingKind::Wedge,      PackagingKind::Pillow,      PackagingKind::Envelope};

TEST(cutting_packaging, NineNetsAtTheirDefaults) {
  std::string text;
  for (PackagingKind kind : kAll) {
    // Each net must be accepted before its JSON is added; the assertion stops the test with the
    // refusal's own sentence.
    auto preview = cutting::packaging_preview(defaults(kind));
    ASSERT_TRUE(preview.ok()) << preview.message();
    text += cutting::preview_json(*preview) + "\n";
  }
  golden::expect_golden(text, "packaging_nets.txt");
}

TEST(cutting_packaging, RefusalsNameWhatIsWrong) {
  struct Row {
    // One refusal: change spoils a valid set of parameters for the kind, and sentence is the full
    // text expected back.
    PackagingKind kind;
    std::function<void(PackagingParams&)> change;
    const char* sentence;
  };
  // The same field has different names for the user: a width of 0 is the depth of a tuck box but
  // the width of a tray. NaN must be refused too, although it compares as neither negative nor
  // positive. "Shallower" and "less than" exclude equality, so those rows use the limit itself;
  // "no deeper" allows it, so those go 1 px past.
  const std::vector<Row> rows = {
      {PackagingKind::Tray, [](auto& p) { p.glueTab = -1; }, "The glue tab cannot be negative."},
      {PackagingKind::Tray, [](auto& p) { p.thickness = NAN; }, "The material thickness cannot be negative."},
      {PackagingKind::Envelope, [](auto& p) { p.radius = -0.1; }, "The corner radius cannot be negative."},
      {PackagingKind::LidAndBase, [](auto& p) { p.clearance = -2; }, "The clearance cannot be negative."},
      // Common fields are checked before the body.
      {PackagingKind::Tray, [](auto& p) { p.glueTab = -1, p.length = 0; }, "The glue tab cannot be negative."},
      {PackagingKind::TuckEnd, [](auto& p) { p.width = 0; }, "The depth must be greater than zero."},
      {PackagingKind::Tray, [](auto& p) { p.width = 0; }, "The width must be greater than zero."},
      {PackagingKind::LidAndBase, [](auto& p) { p.lidHeight = 0; }, "The lid height must be greater than zero."},
      {PackagingKind::Wedge, [](auto& p) { p.length = NAN; }, "The radius must be greater than zero."},
      {PackagingKind::Pillow, [](auto& p) { p.curve = 0; }, "The end curve must be greater than zero."},
      {PackagingKind::TuckEnd, [](auto& p) { p.tuck = p.height; }, "The tuck flap must be shallower than the box is tall."},
      {PackagingKind::TuckEnd, [](auto& p) { p.dust = p.length + 1; },
       "The dust flaps must be no deeper than the box is wide."},
      {PackagingKind::Sleeve, [](auto& p) { p.glueTab = p.length + 1; },
       "The glue tab must be narrower than the face panel."},
      {PackagingKind::Tray, [](auto& p) { p.frontHeight = p.height + 1; },
       "The front wall cannot be taller than the other walls."},
      {PackagingKind::Tray, [](auto& p) { p.glueTab = p.height + 1; },
       "The glue tab must be no deeper than the walls are tall."},
      {PackagingKind::LidAndBase, [](auto& p) { p.glueTab = p.lidHeight + 1; },
       "The glue tab must be no deeper than the lid is tall."},
      {PackagingKind::HingedLid, [](auto& p) { p.tuck = p.height; }, "The tuck flap must be shallower than the box is tall."},
      {PackagingKind::Wedge, [](auto& p) { p.angleDeg = 171; }, "The angle must be between 5 and 170 degrees."},
      {PackagingKind::Wedge, [](auto& p) { p.angleDeg = 4.9; }, "The angle must be between 5 and 170 degrees."},
      {PackagingKind::Pillow, [](auto& p) { p.curve = p.height / 2; }, "The end curve must be less than half the height."},
      {PackagingKind::Pillow, [](auto& p) { p.height = 400 * mm, p.curve = p.length / 2 + 1; },
       "The end curve must be no more than half the width."},
      {PackagingKind::Pillow, [](auto& p) { p.glueTab = p.length + 1; }, "The glue tab must be narrower than a panel."},
      {PackagingKind::Envelope, [](auto& p) { p.tuck = p.height + 1; },
       "The seal flap must be no deeper than the envelope is tall."},
      {PackagingKind::Envelope, [](auto& p) { p.lidHeight = p.height; },
       "The bottom flap must be shallower than the envelope is tall."},
      {PackagingKind::Envelope, [](auto& p) { p.dust = p.length / 2 + 1; },
       "The side flaps must be no deeper than half the envelope's width."},
  };
  for (const Row& r : rows) {
    PackagingParams p = defaults(r.kind);
    r.change(p);
    auto preview = cutting::packaging_preview(p);
    ASSERT_FALSE(preview.ok()) << r.sentence;
    EXPECT_EQ(preview.message(), r.sentence);
    cutting_tests::Fixture f;
    const auto layers = f.doc.layers.size();
    // Placing goes through the same refusal, and the layer count shows that it happens before
    // anything is added to the document.
    EXPECT_FALSE(cutting::add_packaging(f.doc, p, 0, 0).ok());
    EXPECT_EQ(f.doc.layers.size(), layers) << r.sentence;
  }
  // Exactly half the width is still accepted.
  PackagingParams p = defaults(PackagingKind::Pillow);
  // At the limit itself, "no more than half the width" still holds. The height is raised to 400 mm
  // so that the rule about half the height stays well out of the way.
  p.height = 400 * mm, p.curve = p.length / 2;
  EXPECT_TRUE(cutting::packaging_preview(p).ok());
}

TEST(cutting_packaging, DefaultsAndLimits) {
  // The pointed envelope's bottom flap is 0.6 H: the net is F + H + B tall.
  PackagingParams env = defaults(PackagingKind::Envelope);
  env.radius = 0;
  // With flaps of 0.5 and 0.6 of the height H, the default 133.35 mm envelope is 2.1 * 133.35 =
  // 280.035 mm tall.
  EXPECT_NEAR(cutting::packaging_preview(env)->height, (0.5 + 1 + 0.6) * env.height, 1e-9);
  // A wedge asked for 60 back panels has 48.
  PackagingParams w = defaults(PackagingKind::Wedge);
  w.facets = 60;
  // 60 and 48 must give identical text and 47 a different one, which puts the cap at exactly 48
  // and rules out a lower one.
  const std::string sixty = cutting::preview_json(*cutting::packaging_preview(w));
  w.facets = 48;
  EXPECT_EQ(sixty, cutting::preview_json(*cutting::packaging_preview(w)));
  w.facets = 47;
  EXPECT_NE(sixty, cutting::preview_json(*cutting::packaging_preview(w)));
  // Lid and base stand 10 mm apart, tops at y = 0.
  auto lb = *cutting::packaging_preview(defaults(PackagingKind::LidAndBase));
  ASSERT_EQ(lb.pieces.size(), 2u);
  // The boxes are measured from the cut path text read back in, so they test what a reader of the
  // preview would draw and not only its stated width.
  std::vector<curve::Rect> boxes;
  for (const auto& piece : lb.pieces)
    boxes.push_back(*curve::bounding_box(path::to_bezpath(*edit::read_path_data(piece.cut))));
  EXPECT_EQ(lb.pieces[0].name, "Base");
  EXPECT_EQ(lb.pieces[1].name, "Lid");
  EXPECT_NEAR(boxes[0].x0, 0, 1e-9);
  EXPECT_NEAR(boxes[0].y0, 0, 1e-9);
  EXPECT_NEAR(boxes[1].y0, 0, 1e-9);
  // The lid's left edge minus the base's right edge is the space between the pieces. As the base
  // starts at x = 0, the lid's right edge is also the total width.
  EXPECT_NEAR(boxes[1].x0 - boxes[0].x1, 10 * mm, 1e-9);
  EXPECT_NEAR(lb.width, boxes[1].x1, 1e-9);
}

TEST(cutting_packaging, PerforationCentresItsDashes) {
  struct Row {
    double length, dash, gap;
    // Start and end of each dash, measured along the line from 0.
    std::vector<std::pair<double, double>> dashes;
  };
  const std::vector<Row> rows = {
      // Shorter than a dash and a gap: one dash, centred.
      {3, 2, 2, {{0.5, 2.5}}},
      // Shorter than a dash: the line itself.
      {1, 2, 2, {{0, 1}}},
      {10, 2, 2, {{0, 2}, {4, 6}, {8, 10}}},
      {11, 2, 2, {{0.5, 2.5}, {4.5, 6.5}, {8.5, 10.5}}},
      // A hair short of three periods keeps its third dash.
      {9.9999, 2, 2, {{0, 2}, {4, 6}, {8, 9.9999}}},
  };
  for (const Row& r : rows) {
    // With dash and gap of 2, n dashes take 4n - 2. A length of 11 holds three of them, which take
    // 10, and the spare 1 is shared between both ends, so the first dash starts at 0.5. At 9.9999
    // the third dash is kept by cutting its end short, not by shifting the row below 0.
    const auto got = cutting::perforation(r.length, r.dash, r.gap);
    ASSERT_EQ(got.size(), r.dashes.size()) << r.length;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, r.dashes[i].first, 1e-9) << r.length;
      EXPECT_NEAR(got[i].second, r.dashes[i].second, 1e-9) << r.length;
    }
  }
}

TEST(cutting_packaging, PlacedPiecesCarryTheirFoldTreatment) {
  // dashed means a dash pattern in the stroke, with the path left whole; split means the path
  // itself is broken into pieces. Only a true perforation needs the split, because there the
  // dashes are really cut.
  struct Row {
    cutting::FoldStyle fold;
    double tie;
    model::Role role;
    bool dashed, split;
  };
  using cutting::FoldStyle;
  const std::vector<Row> rows = {
      {FoldStyle::Score, 2 * mm, model::Role::Draw, false, false},
      {FoldStyle::Perforate, 2 * mm, model::Role::Cut, false, true},
      // No tie: the folds stay whole and are not cut through.
      {FoldStyle::Perforate, 0, model::Role::Draw, false, false},
      // A tie far too small for the folds' length: whole folds, no stall.
      {FoldStyle::Perforate, 1e-9, model::Role::Draw, false, false},
      {FoldStyle::Ignore, 2 * mm, model::Role::Ignore, true, false},
  };
  for (const Row& r : rows) {
    cutting_tests::Fixture f;
    PackagingParams p = defaults(PackagingKind::Sleeve);
    // perfGap is the tie, the uncut bridge between two dashes. With a tie of 0 the cuts would join
    // up and sever the fold.
    p.fold = r.fold, p.perfGap = r.tie;
    // Both lengths must be tiny to make the period tiny: at 2e-9 px, a fold of 100 mm, about 378
    // px, would call for some 190 billion dashes.
    if (r.tie < 1e-6) p.perfDash = 1e-9;
    // The position becomes the translation of the objects, so the path data itself does not depend
    // on where the net is placed.
    auto ids = cutting::add_packaging(f.doc, p, 12, 34);
    ASSERT_TRUE(ids.ok());
    ASSERT_EQ(ids->size(), 1u);
    const model::Object& cut = f.obj((*ids)[0].cut);
    const model::Object& fold = f.obj((*ids)[0].fold);
    EXPECT_EQ((*ids)[0].name, "Sleeve");
    EXPECT_EQ(cut.name, "Cut lines");
    EXPECT_EQ(fold.name, "Fold lines");
    EXPECT_EQ(cut.transform, (model::Transform{1, 0, 0, 1, 12, 34}));
    // Cut lines carry no plot setting of their own, while the fold object must have one to say
    // whether it is drawn, cut or ignored.
    EXPECT_FALSE(cut.plot);
    EXPECT_FALSE(cut.style.fill);
    // The fold colour is the same for each treatment, so the role and the dash pattern are what
    // tell them apart.
    EXPECT_EQ(fold.style.stroke->color, (model::Color{0x25, 0x63, 0xeb, 255}));
    EXPECT_EQ(fold.plot->role, r.role);
    EXPECT_EQ(!fold.style.stroke->dash.empty(), r.dashed);
    EXPECT_EQ(std::get<model::Origin::Drawn>(fold.origin->value).tool, "packaging");
    // The sleeve has four folds (three panel edges and the glue tab's).
    const auto& subpaths = std::get<model::VectorPath>(fold.geometry.value).subpaths;
    if (r.split) {
      // A line of 100 mm takes 25 dashes at 2 mm on and 2 mm off, so more than ten for each of the
      // four folds is a loose lower bound that doesn't tie the test to exact counts.
      EXPECT_GT(subpaths.size(), 4u * 10);
    } else {
      EXPECT_EQ(subpaths.size(), 4u);
    }
  }
}

}  // namespace
