/*
 * Pins down how model::make_layers_regular rewrites a document in place until a layer that is not
 * a group holds exactly one object, and how Layer::from_object appends such a layer. Both take new
 * layer ids from the document's next_id, so the tests follow that counter as closely as the
 * layers. At the end of the id range the two differ: splitting fails with an error, while
 * appending leaves the counter at its maximum.
 */
#include "zarvik-core/model/legacy.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using model::Document;
using model::Layer;
using model::Object;

Object object(std::uint64_t id, std::string name) {
  Object o;
  o.id = id;
  o.name = std::move(name);
  return o;
}

Layer layer(std::uint64_t id, std::vector<Object> objects, bool group = false) {
  Layer l;
  l.id = id;
  l.name = "layer " + std::to_string(id);
  l.objects = std::move(objects);
  l.is_group = group;
  return l;
}

TEST(Legacy, SplitsALooseLayerIntoOneLayerPerObject) {
  Document doc;
  doc.next_id = 10;
  Layer loose = layer(3, {object(1, "A"), object(2, "B"), object(5, "C")});
  loose.visible = false;
  loose.locked = true;
  loose.opacity = 0.5;
  doc.layers.push_back(loose);

  ASSERT_TRUE(model::make_layers_regular(doc).ok());
  ASSERT_EQ(doc.layers.size(), 3u);
  const char* names[] = {"A", "B", "C"};
  const std::uint64_t object_ids[] = {1, 2, 5};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& l = doc.layers[i];
    EXPECT_EQ(l.id, 10 + i);
    EXPECT_EQ(l.name, names[i]);
    EXPECT_FALSE(l.visible);
    EXPECT_TRUE(l.locked);
    // Visible and locked pass from the old layer to its parts, but its opacity of 0.5 does not.
    EXPECT_EQ(l.opacity, 1.0);
    EXPECT_FALSE(l.is_group);
    ASSERT_EQ(l.objects.size(), 1u);
    EXPECT_EQ(l.objects[0].id, object_ids[i]);
  }
  EXPECT_EQ(doc.next_id, 13u);
}

TEST(Legacy, RegularLayersStayAsTheyAre) {
  Document doc;
  doc.next_id = 2;
  // A single object, or the group flag, is enough for a layer to be left alone. No id is drawn, so
  // next_id stays 2 although the layers use 40 and 41.
  doc.layers = {layer(40, {object(1, "x")}), layer(41, {object(2, "y"), object(3, "z")}, true)};
  const Document before = doc;
  ASSERT_TRUE(model::make_layers_regular(doc).ok());
  EXPECT_EQ(doc, before);
}

TEST(Legacy, MixedLayersKeepTheirPlaces) {
  Document doc;
  doc.next_id = 7;
  doc.width = 300;
  doc.background = model::kWhite;
  // Layers 5 and 9 are empty and vanish, group flag or not. Layer 6 becomes p with id 7 and q with
  // id 8, and the group keeps its own 8, since new ids come from the counter alone.
  doc.layers = {layer(4, {object(1, "one")}), layer(5, {}), layer(6, {object(2, "p"), object(3, "q")}),
                layer(8, {object(4, "g1"), object(5, "g2"), object(6, "g3")}, true),
                layer(9, {}, true)};
  ASSERT_TRUE(model::make_layers_regular(doc).ok());
  ASSERT_EQ(doc.layers.size(), 4u);
  EXPECT_EQ(doc.layers[0].id, 4u);
  EXPECT_EQ(doc.layers[1].id, 7u);
  EXPECT_EQ(doc.layers[1].name, "p");
  EXPECT_EQ(doc.layers[2].id, 8u);
  EXPECT_EQ(doc.layers[2].name, "q");
  EXPECT_EQ(doc.layers[3].id, 8u);
  EXPECT_EQ(doc.layers[3].objects.size(), 3u);
  EXPECT_EQ(doc.next_id, 9u);
  EXPECT_EQ(doc.width, 300);
  EXPECT_EQ(doc.background, model::kWhite);
}

TEST(Legacy, ASingleEmptyLayerLeavesNoLayers) {
  Document doc;
  doc.next_id = 5;
  doc.layers = {layer(1, {})};
  ASSERT_TRUE(model::make_layers_regular(doc).ok());
  EXPECT_TRUE(doc.layers.empty());
  EXPECT_EQ(doc.next_id, 5u);
}

TEST(Legacy, IdsNeverWrap) {
  Document doc;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // The two new layers take max - 2 and max - 1, which leaves the counter on max, the highest
  // value it can hold.
  doc.next_id = kMax - 2;
  doc.layers = {layer(1, {object(1, "a"), object(2, "b")})};
  ASSERT_TRUE(model::make_layers_regular(doc).ok());
  EXPECT_EQ(doc.layers[1].id, kMax - 1);
  EXPECT_EQ(doc.next_id, kMax);

  // Two new layers from max - 1 would need a next id beyond the range.
  Document full;
  full.next_id = kMax - 1;
  full.layers = {layer(1, {object(1, "a"), object(2, "b")})};
  auto status = model::make_layers_regular(full);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find("next_id"), std::string::npos) << status.message();
}

TEST(Legacy, FromObjectAppendsALayerWithTheNextId) {
  Document doc;
  doc.layers = {layer(5, {object(1, "a")}), layer(6, {object(2, "b")})};
  doc.next_id = 0;
  Object o = object(42, "");
  o.visible = false;
  Layer& added = Layer::from_object(doc, o);
  EXPECT_EQ(&added, &doc.layers.back());
  EXPECT_EQ(doc.layers.size(), 3u);
  EXPECT_EQ(added.id, 0u);
  EXPECT_EQ(added.name, "");
  EXPECT_TRUE(added.visible);
  EXPECT_FALSE(added.locked);
  EXPECT_EQ(added.opacity, 1.0);
  EXPECT_FALSE(added.is_group);
  ASSERT_EQ(added.objects.size(), 1u);
  EXPECT_EQ(added.objects[0], o);
  EXPECT_EQ(doc.next_id, 1u);

  doc.next_id = std::numeric_limits<std::uint64_t>::max();
  // At the maximum the counter stays put, so the new layer's id equals next_id whichever argument
  // is evaluated first.
  EXPECT_EQ(Layer::from_object(doc, object(7, "last")).id, doc.next_id);
  EXPECT_EQ(doc.next_id, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
