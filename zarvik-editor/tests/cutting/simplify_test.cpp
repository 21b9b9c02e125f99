#include <gtest/gtest.h>

#include "cutting_fixture.h"

#include <cmath>

#include "zarvik-editor/cutting/simplify.h"
#include "zarvik-editor/edit/objects.h"

namespace {

using cutting_tests::Fixture;

constexpr const char* kCircle =
    "M10 0 C10 5.523 5.523 10 0 10 C-5.523 10 -10 5.523 -10 0 C-10 -5.523 -5.523 -10 0 -10 "
    "C5.523 -10 10 -5.523 10 0 Z";

enum class Handles { none, all, some };

Handles handles(const model::VectorPath& p) {
  std::size_t with = 0, total = 0;
  for (const auto& s : p.subpaths)
    for (const auto& a : s.anchors) {
      ++total;
      if (a.handle_in || a.handle_out) ++with;
    }
  return with == 0 ? Handles::none : with == total ? Handles::all : Handles::some;
}

TEST(SimplifyTest, TableOfTolerancesAndSmoothing) {
  struct Row {
    const char* d;
    double tolerance;
    bool smooth;
    bool changed;
    std::size_t anchors;  // of the first subpath afterwards; 0: more than 4
    Handles handles;
  };
  const std::vector<Row> rows = {
      // Tolerance 0 keeps every node: nothing to do.
      {"M0 0 L3 0.2 L6 -0.2 L10 0", 0, false, false, 4, Handles::none},
      {kCircle, 0, true, false, 4, Handles::all},
      // A noisy line collapses to its ends.
      {"M0 0 L2 0.02 L4 -0.03 L6 0.01 L8 -0.02 L10 0", 0.1, false, true, 2, Handles::none},
      // Every wiggle above the tolerance stays: nothing to do.
      {"M0 0 L2 0.02 L4 -0.03 L6 0.01 L8 -0.02 L10 0", 0.01, false, false, 6, Handles::none},
      // Nodes on straight edges go; the corners stay sharp even when smoothing.
      {"M0 0 L5 0 L10 0 L10 5 L10 10 L5 10 L0 10 Z", 0.1, true, true, 4, Handles::none},
      // A square has nothing to lose.
      {"M0 0 L10 0 L10 10 L0 10 Z", 0.5, true, false, 4, Handles::none},
      // Curves come back as smooth nodes, or as corners without smoothing.
      {kCircle, 0.05, true, true, 0, Handles::all},
      {kCircle, 0.05, false, true, 0, Handles::none},
      // An open path keeps its ends as corners; a lone segment is left as it is.
      {"M0 0 C3 6 7 6 10 0 C13 -6 17 -6 20 0", 0.05, true, true, 0, Handles::some},
      {"M0 0 C3 6 7 6 10 0", 0.05, true, false, 2, Handles::all},
  };
  for (const Row& r : rows) {
    Fixture f;
    auto id = f.path(r.d);
    EXPECT_EQ(cutting::simplify_object(f.doc, id, r.tolerance, r.smooth), r.changed) << r.d << " " << r.tolerance;
    const auto& p = f.vp(id);
    ASSERT_EQ(p.subpaths.size(), 1u);
    if (r.anchors)
      EXPECT_EQ(p.subpaths[0].anchors.size(), r.anchors) << r.d << " " << r.tolerance;
    else
      EXPECT_GT(p.subpaths[0].anchors.size(), 4u) << r.d << " " << r.tolerance;
    EXPECT_EQ(handles(p), r.handles) << r.d << " " << r.tolerance;
  }
}

TEST(SimplifyTest, StaysWithinTheToleranceOfTheOutline) {
  Fixture f;
  auto id = f.path(kCircle);
  ASSERT_TRUE(cutting::simplify_object(f.doc, id, 0.2, false));
  for (const auto& a : f.vp(id).subpaths[0].anchors)
    EXPECT_NEAR(std::hypot(a.point.x, a.point.y), 10, 0.25);
}

TEST(SimplifyTest, RefusesUnknownObjectsAndBadTolerances) {
  Fixture f;
  auto id = f.path(kCircle);
  const std::string before = f.d(id);
  for (double t : {-1.0, std::nan(""), double(INFINITY)}) EXPECT_FALSE(cutting::simplify_object(f.doc, id, t, true)) << t;
  EXPECT_FALSE(cutting::simplify_object(f.doc, 9999, 0.1, true));
  EXPECT_EQ(f.d(id), before);
}

}  // namespace
