#pragma once
// A scanned line drawing at any size: grey paper with scanner noise and dust,
// rows of short pen strokes like handwriting, rings, filled blots, and
// 2-pixel hairlines (horizontal and vertical) that stay 2 pixels at every
// size. Edges are anti-aliased over one pixel. The hairlines are listed so
// that a benchmark can check they survive a trace.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "zarvik-trace/image.h"

namespace scanimg {

struct Hairline {
  std::uint32_t x0, y0, x1, y1;  // pixel rectangle [x0, x1) x [y0, y1)
};

struct Scan {
  image::Raster raster;
  std::vector<Hairline> hairlines;
};

inline Scan scan(std::uint32_t w, std::uint32_t h) {
  const double k = w / 1000.0;
  std::vector<float> ink(std::size_t{w} * h, 0.f);  // coverage 0..1
  auto cover = [&](int x, int y, double c) {
    if (x < 0 || y < 0 || x >= int(w) || y >= int(h) || c <= 0) return;
    float& v = ink[std::size_t(y) * w + std::size_t(x)];
    v = std::max(v, float(std::min(c, 1.0)));
  };
  // A stroke of half width r from a to b, round caps.
  auto stroke = [&](double ax, double ay, double bx, double by, double r) {
    const int x0 = int(std::floor(std::min(ax, bx) - r - 1)), x1 = int(std::ceil(std::max(ax, bx) + r + 1));
    const int y0 = int(std::floor(std::min(ay, by) - r - 1)), y1 = int(std::ceil(std::max(ay, by) + r + 1));
    const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5 - ax, py = y + 0.5 - ay;
        const double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(px - t * vx, py - t * vy);
        cover(x, y, r + 0.5 - d);
      }
  };
  auto ring = [&](double cx, double cy, double radius, double r) {
    const int n = std::max(24, int(radius * 0.8));
    for (int i = 0; i < n; ++i) {
      const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
      stroke(cx + radius * std::cos(a0), cy + radius * std::sin(a0), cx + radius * std::cos(a1),
             cy + radius * std::sin(a1), r);
    }
  };
  auto blot = [&](double cx, double cy, double radius) {
    for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
      for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x)
        cover(x, y, radius + 0.5 - std::hypot(x + 0.5 - cx, y + 0.5 - cy));
  };

  std::mt19937 rng(23);
  std::uniform_real_distribution<double> u(0, 1);
  // Handwriting: lines of words, each word a few linked strokes.
  for (double line_y = 60 * k; line_y < h - 60 * k; line_y += 38 * k) {
    double x = 50 * k;
    while (x < w - 120 * k) {
      const int letters = 2 + int(rng() % 6);
      double px = x, py = line_y;
      for (int l = 0; l < letters * 2; ++l) {
        const double nx = px + (4 + 6 * u(rng)) * k, ny = line_y - (l % 2 ? 0 : (6 + 10 * u(rng)) * k);
        stroke(px, py, nx, ny, 1.1 * k);
        px = nx, py = ny;
      }
      x = px + (14 + 10 * u(rng)) * k;
    }
    if (u(rng) < 0.15) line_y += 40 * k;
  }
  for (int i = 0; i < 14; ++i) ring(u(rng) * w, u(rng) * h, (20 + 70 * u(rng)) * k, 2 * k);
  for (int i = 0; i < 8; ++i) blot(u(rng) * w, u(rng) * h, (6 + 18 * u(rng)) * k);

  Scan out;
  // Hairlines: exactly two pixel rows (or columns), full strength.
  for (int i = 0; i < 10; ++i) {
    const auto y = std::uint32_t((0.05 + 0.09 * i) * h), x0 = std::uint32_t(0.1 * w), x1 = std::uint32_t(0.9 * w);
    out.hairlines.push_back({x0, y, x1, y + 2});
  }
  for (int i = 0; i < 4; ++i) {
    const auto x = std::uint32_t((0.2 + 0.2 * i) * w), y0 = std::uint32_t(0.1 * h), y1 = std::uint32_t(0.9 * h);
    out.hairlines.push_back({x, y0, x + 2, y1});
  }
  for (const auto& l : out.hairlines)
    for (std::uint32_t y = l.y0; y < l.y1; ++y)
      for (std::uint32_t x = l.x0; x < l.x1; ++x) ink[std::size_t(y) * w + x] = 1;

  // Paper at 246 with noise, ink at 28, and single dark specks of dust.
  std::normal_distribution<double> noise(0, 5);
  out.raster = image::Raster{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 255)};
  for (std::size_t i = 0; i < ink.size(); ++i) {
    const double v = 246 - (246 - 28) * ink[i] + noise(rng);
    const auto g = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    auto* p = &out.raster.rgba[i * 4];
    p[0] = p[1] = p[2] = g;
  }
  const std::size_t specks = std::size_t{w} * h / 20000;
  for (std::size_t i = 0; i < specks; ++i) {
    auto* p = &out.raster.rgba[(rng() % (std::size_t{w} * h)) * 4];
    p[0] = p[1] = p[2] = 60;
  }
  return out;
}

}  // namespace scanimg
