/*
 * Runs boolean operations on small documents and compares the outcome with the sources. A success
 * must leave one new path in place of both inputs, while a refusal must leave the document equal
 * to a copy taken beforehand.
 */
#include "zarvik-editor/cutting/boolean_op.h"

#include <gtest/gtest.h>

#include "zarvik-editor/edit/create.h"
#include "zarvik-editor/edit/objects.h"
#include "zarvik-editor/edit/styles.h"
#include "zarvik-editor/editor/editor.h"

namespace {

TEST(BooleanOpTest, UnionOfTwoCirclesIsOneCurvedObjectOnTopWithAsPaint) {
  editor::Editor ed{500, 500};
  auto& doc = ed.document_mut();
  auto a = edit::add_ellipse(doc, 50, 50, 20, 20);
  auto b = edit::add_ellipse(doc, 70, 50, 20, 20);
  edit::set_fill(doc, a, "#ff0000");
  edit::set_fill(doc, b, "#0000ff");
  auto id = cutting::boolean_op(doc, a, b, "union");
  ASSERT_TRUE(id);
  const model::Object* o = ed.find(*id);
  EXPECT_EQ(o->name, "Boolean");
  EXPECT_EQ(o->transform, model::kIdentity);
  EXPECT_EQ(o->style.fill->color, (model::Color{255, 0, 0, 255}));
  // Index 0 works because both circles are gone and the result is the last layer's first object.
  EXPECT_EQ(doc.layers.back().objects.at(0).id, *id);
  EXPECT_EQ(ed.find(a), nullptr);
  EXPECT_EQ(ed.find(b), nullptr);
  const auto& p = std::get<model::VectorPath>(o->geometry.value);
  // The centres lie 20 apart and the radii add up to 40, so the circles overlap and merge into one
  // outline.
  ASSERT_EQ(p.subpaths.size(), 1u);
  EXPECT_TRUE(p.subpaths[0].anchors[0].handle_out || p.subpaths[0].anchors[0].handle_in);
}

TEST(BooleanOpTest, UnknownOperationsObjectsAndEmptyResultsChangeNothing) {
  editor::Editor ed{500, 500};
  auto& doc = ed.document_mut();
  auto a = edit::add_rect(doc, 0, 0, 10, 10);
  auto b = edit::add_rect(doc, 100, 100, 10, 10);
  const model::Document before = doc;
  EXPECT_FALSE(cutting::boolean_op(doc, a, b, "xor"));
  EXPECT_FALSE(cutting::boolean_op(doc, a, 999, "union"));
  // The squares span 0..10 and 100..110, so their intersection is empty and counts as a failure,
  // not as an empty object.
  EXPECT_FALSE(cutting::boolean_op(doc, a, b, "intersect"));
  EXPECT_EQ(doc, before);
}

TEST(BooleanOpTest, TheHigherRankedOriginWins) {
  EXPECT_EQ(cutting::origin_rank(std::nullopt), 0);
  EXPECT_EQ(cutting::origin_rank(model::Origin{model::Origin::Image{}}), 1);
  EXPECT_EQ(cutting::origin_rank(model::Origin{model::Origin::Library{}}), 3);
}

}  // namespace
