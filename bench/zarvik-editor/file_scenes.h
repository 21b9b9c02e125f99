#pragma once
// Inputs of the export and import benchmarks, shared by the native
// benchmarks and their engine-build timings: letter-like outlines with holes,
// rings of many points, a DXF of many LINEs, a PDF of many paths and a
// PostScript loop that runs until the token cap.
#include <cmath>
#include <string>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-core/model/project.h"

namespace file_scenes {

// A closed ring of cubic arcs around (cx, cy), wobbled so that no two
// letters flatten alike; reversed for holes.
inline model::SubPath blob(double cx, double cy, double rx, double ry, int arcs, double wobble, bool reverse) {
  model::SubPath s;
  s.closed = true;
  const double k = 4.0 / 3.0 * std::tan(M_PI / (2.0 * arcs));
  for (int i = 0; i < arcs; ++i) {
    const double t = 2 * M_PI * (reverse ? arcs - i : i) / arcs;
    const double r = 1 + wobble * std::sin(3 * t);
    const double x = cx + rx * r * std::cos(t), y = cy + ry * r * std::sin(t);
    const double dx = -rx * r * std::sin(t) * k * (reverse ? -1 : 1), dy = ry * r * std::cos(t) * k * (reverse ? -1 : 1);
    s.anchors.push_back({{x, y}, model::Point{x - dx, y - dy}, model::Point{x + dx, y + dy}});
  }
  return s;
}

// `count` filled letter-like outlines ("B"-like: one outer ring, two holes).
inline model::Document letters(int count) {
  model::Document doc;
  doc.width = 1152;
  doc.height = 1152;
  doc.next_id = 1;
  for (int i = 0; i < count; ++i) {
    model::Object o;
    o.id = doc.next_id++;
    o.transform = {1, 0, 0, 1, (i % 20) * 56.0, (i / 20) * 72.0};
    model::VectorPath p;
    const double w = 0.05 + 0.002 * (i % 7);
    p.subpaths.push_back(blob(24, 32, 22, 30, 12, w, false));
    p.subpaths.push_back(blob(24, 18, 10, 8, 8, w, true));
    p.subpaths.push_back(blob(24, 46, 10, 8, 8, w, true));
    o.geometry.value = std::move(p);
    o.style.fill = model::Fill{{0, 0, 0, 255}};
    model::Layer::from_object(doc, std::move(o));
  }
  return doc;
}

// A star-like ring of n points (never self-crossing) and a square hole in it;
// `zigzag` makes every other point reflex, else the outline is smooth.
inline std::vector<std::vector<curve::Point>> ring_with_hole(int n, bool zigzag = true) {
  std::vector<curve::Point> outer;
  outer.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    const double r = 1000 * (1 + 0.2 * std::sin(37 * t) * (zigzag && i % 2 == 0 ? 0.5 : 1));
    outer.push_back({r * std::cos(t), r * std::sin(t)});
  }
  std::vector<curve::Point> hole{{-100, -100}, {-100, 100}, {100, 100}, {100, -100}};
  return {outer, hole};
}

// A DXF of `count` LINE entities in a grid.
inline std::string dxf_lines(int count) {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < count; ++i) {
    const int x = i % 300, y = i / 300;
    s += "0\nLINE\n8\n0\n10\n" + std::to_string(x) + ".25\n20\n" + std::to_string(y) + ".5\n11\n" +
         std::to_string(x + 1) + ".75\n21\n" + std::to_string(y) + ".125\n";
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

// 20 pages of 5,000 filled and stroked paths each, uncompressed.
inline std::string pdf_100k_paths() {
  std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [";
  for (int p = 0; p < 20; ++p) pdf += std::to_string(10 + 2 * p) + " 0 R ";
  pdf += "] >> endobj\n";
  for (int p = 0; p < 20; ++p) {
    std::string content;
    for (int i = 0; i < 5000; ++i) {
      const int x = i % 70 * 8, y = i / 70 * 10;
      content += "0.2 0.4 0.6 rg " + std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 5) + " " +
                 std::to_string(y) + " l " + std::to_string(x + 5) + " " + std::to_string(y + 5) + " " +
                 std::to_string(x + 2) + " " + std::to_string(y + 7) + " " + std::to_string(x) + " " +
                 std::to_string(y + 5) + " c h B\n";
    }
    pdf += std::to_string(10 + 2 * p) + " 0 obj << /Type /Page /MediaBox [0 0 612 792] /Contents " +
           std::to_string(11 + 2 * p) + " 0 R >> endobj\n" + std::to_string(11 + 2 * p) + " 0 obj << /Length " +
           std::to_string(content.size()) + " >> stream\n" + content + "\nendstream endobj\n";
  }
  return pdf;
}

// A painted square, then a loop that only ends at the interpreter's token cap.
inline const char* kTokenCapEps =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n0 0 10 10 rectfill { 1 pop } loop\n";

}  // namespace file_scenes
