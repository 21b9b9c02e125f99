/*
 * Checks the two steps that turn a stamp source into drawable shapes: stamp_outlines collects raw
 * outlines according to the stamp kind, and unit_stamp centres and scales one outline to a common
 * size. Bad sources fail with a sentence for the user, while outlines without extent are dropped
 * quietly.
 */
#include "zarvik-trace/halftone/stamps.h"

#include <gtest/gtest.h>

namespace {

using halftone::StampShape;
using halftone::StampSource;

TEST(UnitStamp, CentredWithLargerSideOne) {
  curve::BezPath rect;
  rect.move_to({10, 10});
  rect.line_to({30, 10});
  rect.line_to({30, 20});
  rect.line_to({10, 20});
  rect.close_path();
  // The rectangle is 20 x 10 around (20, 15). Dividing both sides by the larger one keeps the
  // proportions, giving half extents of 0.5 and 0.25.
  auto u = halftone::unit_stamp(rect);
  ASSERT_TRUE(u);
  auto box = curve::bounding_box(*u);
  ASSERT_TRUE(box);
  EXPECT_DOUBLE_EQ(box->x0, -0.5);
  EXPECT_DOUBLE_EQ(box->y0, -0.25);
  EXPECT_DOUBLE_EQ(box->x1, 0.5);
  EXPECT_DOUBLE_EQ(box->y1, 0.25);
  // Neither path has any extent, so there is no side to scale to one.
  curve::BezPath move_only, zero_line;
  move_only.move_to({3, 4});
  zero_line.move_to({3, 4});
  zero_line.line_to({3, 4});
  EXPECT_FALSE(halftone::unit_stamp(move_only));
  EXPECT_FALSE(halftone::unit_stamp(zero_line));
  EXPECT_FALSE(halftone::unit_stamp(curve::BezPath{}));
  EXPECT_EQ(halftone::unit_stamps({move_only, rect, zero_line}).size(), 1u);
}

TEST(StampOutlines, SourcesByStampKind) {
  StampSource blank;
  // A family made only of white space counts as not chosen.
  blank.family = " \t ";
  auto r = halftone::stamp_outlines(StampShape::text, blank);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "choose a font for the text stamp");

  StampSource custom;
  // Blank entries are skipped and are not reported as unreadable, so only the third yields an
  // outline.
  custom.svgs = {"", "   ",
                 R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0L10 0"/><path d="M0 5L10 5"/></svg>)"};
  auto c = halftone::stamp_outlines(StampShape::custom, custom);
  ASSERT_TRUE(c.ok()) << c.message();
  ASSERT_EQ(c->size(), 1u);  // both paths in one outline
  std::size_t moves = 0;
  // Each subpath begins with one move, so this counts the paths that were merged.
  for (const auto& el : c->front().els) moves += el.kind == curve::ElKind::move_to;
  EXPECT_EQ(moves, 2u);
  // A stamp is what its drawing shows.
  custom.svgs = {R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0 0L10 0"/>)"
                 R"(<path d="M0 5L10 5" visibility="hidden"/></svg>)"};
  auto shown = halftone::stamp_outlines(StampShape::custom, custom);
  ASSERT_TRUE(shown.ok()) << shown.message();
  ASSERT_EQ(shown->size(), 1u);
  moves = 0;
  for (const auto& el : shown->front().els) moves += el.kind == curve::ElKind::move_to;
  EXPECT_EQ(moves, 1u);

  custom.svgs = {"not xml"};
  auto bad = halftone::stamp_outlines(StampShape::custom, custom);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message().rfind("could not read the selected objects: ", 0), 0u) << bad.message();
  // A built-in shape reads nothing of the source.
  auto circle = halftone::stamp_outlines(StampShape::circle, custom);
  // The source still holds the unreadable text from above, so success shows it was not parsed. The
  // empty list is the normal answer for a built-in shape.
  ASSERT_TRUE(circle.ok());
  EXPECT_TRUE(circle->empty());
}

}  // namespace
