/*
 * Builds a repeatable scene in which an object's place, shape and style follow from its index, so
 * equal counts give equal documents. Each pass positions an object on a grid and picks geometry
 * and style from the last digit of the index; hatch, image and opacity then follow rules of their
 * own on top. The finished object is moved into the document through model::Layer::from_object.
 */
#pragma once
// A canvas-sized mix for the render benchmarks: filled and stroked
// rectangles, ellipses, curved paths, dashed stars, shadowed rounded
// rectangles, outside-stroked polygons, a few line fills and one image.
#include <cmath>
#include <string>

#include "zarvik-core/model/project.h"

inline model::Document mixed_document(int count) {
  model::Document doc;
  doc.width = 1152;
  doc.height = 1152;
  doc.next_id = 1;
  for (int i = 0; i < count; ++i) {
    model::Object o;
    // Fifty columns 22 apart: object 1999 lands at (1078, 858), so 2,000 objects stay inside the
    // 1152 square.
    const double x = (i % 50) * 22.0, y = (i / 50) * 22.0;
    o.transform = {1, 0, 0, 1, x, y};
    o.name = "object " + std::to_string(i);
    switch (i % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
        o.geometry.value = model::Primitive{model::Primitive::Rect{15, 10}};
        o.style.fill = model::Fill{{200, 10, 10, 255}};
        if (i % 2) o.style.stroke = model::Stroke{{0, 0, 0, 255}, 0.25};
        break;
      case 4:
      case 5:
        o.geometry.value = model::Primitive{model::Primitive::Ellipse{7, 5}};
        o.style.stroke = model::Stroke{{0, 0, 0, 255}, 1.5};
        break;
      case 6: {
        model::SubPath sub;
        sub.closed = true;
        for (int a = 0; a < 12; ++a) {
          // The step is pi/6, so twelve anchors close the turn. At a = 0 the anchor is (15, 8) and
          // its outgoing handle (15, 9.2), along the tangent.
          const double t = a * 0.5235987755982988;
          model::Anchor an;
          an.point = {8 + 7 * std::cos(t), 8 + 6 * std::sin(t)};
          an.handle_out = model::Point{an.point.x - 1.2 * std::sin(t), an.point.y + 1.2 * std::cos(t)};
          sub.anchors.push_back(an);
        }
        o.geometry.value = model::VectorPath{{sub}};
        o.style.fill = model::Fill{{10, 120, 200, 204}};
        o.style.stroke = model::Stroke{{0, 0, 0, 255}, 0.5};
        break;
      }
      case 7:
        o.geometry.value = model::Primitive{model::Primitive::Star{5, 8, 3.5}};
        o.style.stroke = model::Stroke{{40, 40, 40, 255}, 1, model::StrokeCap::Round, model::StrokeJoin::Round, {2, 1}};
        break;
      case 8:
        o.geometry.value = model::Primitive{model::Primitive::RoundedRect{16, 12, 3}};
        o.style.fill = model::Fill{{250, 220, 120, 255}};
        o.shadow = model::ShadowMeta{};
        break;
      default:
        o.geometry.value = model::Primitive{model::Primitive::Polygon{6, 7}};
        o.style.fill = model::Fill{{90, 200, 90, 255}};
        o.style.stroke = model::Stroke{{0, 60, 0, 255}, 1, {}, model::StrokeJoin::Miter, {}, model::StrokeAlign::Outside};
        break;
    }
    // These indices end in 3, so hatching falls on stroked rectangles: 20 of them in 2,000
    // objects.
    if (i % 100 == 3) {
      o.hatch = model::HatchMeta{};
      o.hatch->spacing = 2;
      o.hatch->angle_deg = 45;
    }
    // Has to follow the switch, whose geometry it replaces; the fill or stroke chosen there stays.
    if (i == count / 2) {
      o.geometry.value = model::Primitive{model::Primitive::Rect{20, 20}};
      o.image = model::ImageRef{"data:image/png;base64," + std::string(20000, 'A'), 20, 20};
    }
    // 7 and 10 share no factor, so over 70 objects the lower opacity reaches each case of the
    // switch once.
    o.opacity = (i % 7 == 0) ? 0.8 : 1.0;
    o.id = doc.next_id++;
    model::Layer::from_object(doc, std::move(o));
  }
  return doc;
}
