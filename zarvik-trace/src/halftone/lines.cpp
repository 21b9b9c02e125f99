/*
 * Draws patterns made of long wavy lines whose swing and pace follow the darkness. squiggle and
 * scribble hand a point function to rows_pattern, which samples each row, thins it and writes the
 * rows separately or linked. spiral walks outward from the centre and writes one polyline for each
 * stretch inside the area. line_settings supplies pitch, amplitude and wave number to all three.
 */
#include "zarvik-trace/halftone/lines.h"

#include <algorithm>
#include <cmath>

#include "zarvik-core/geom/simplify.h"
#include "zarvik-trace/halftone/hatch.h"

namespace halftone {

Polyline simplify_polyline(std::span<const curve::Point> points, double tolerance) {
  return simplify::douglas_peucker(points, tolerance);
}

void write_polylines(std::vector<Polyline> lines, bool linked, StrokePath& out) {
  if (!linked) {
    for (const Polyline& l : lines) write_polyline(l, out);
    return;
  }
  Polyline joined;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Odd rows are reversed, so the end of one row joins the near end of the next instead of
    // crossing back over the picture.
    if (k % 2 == 1) joined.insert(joined.end(), lines[k].rbegin(), lines[k].rend());
    else joined.insert(joined.end(), lines[k].begin(), lines[k].end());
  }
  write_polyline(joined, out);
}

namespace {

constexpr double two_pi = 6.283185307179586;

struct LineSettings {
  double pitch = 1.5;
  double amplitude = 0;
  double wave_number = 0;
};

LineSettings line_settings(const PatternInput& in) {
  LineSettings s;
  s.pitch = line_pitch(in);
  s.amplitude = in.opts.amplitude * in.work_scale;
  // At frequency 1, a full wave takes 1.5 pitches where the tone is black.
  s.wave_number = two_pi * in.opts.frequency / (1.5 * s.pitch);
  return s;
}

// Rows at pitch/2, 3 pitch/2, ... above the bottom edge, sampled every `dx`
// from x = 0 to the right edge and thinned. `place` turns a sample into a
// point, advancing the row's phase (0 at the start of every row) first.
template <class PlaceFn>
StrokePath rows_pattern(const PatternInput& in, double pitch, double dx, PlaceFn place) {
  const double w = in.field.width;
  std::vector<Polyline> rows;
  for (double y = pitch / 2; y < in.field.height; y += pitch) {
    Polyline pts;
    pts.reserve(static_cast<std::size_t>(w / dx) + 2);
    double phase = 0;
    // The sample at x = w lies outside the field and reads darkness 0, so a squiggle row ends back
    // on its base line.
    for (double x = 0; x <= w; x += dx) pts.push_back(place(x, y, sample_darkness(in.field, x, y), phase));
    rows.push_back(simplify_polyline(pts, line_tolerance));
  }
  StrokePath out;
  write_polylines(std::move(rows), in.opts.link_ends, out);
  return out;
}

}  // namespace

StrokePath squiggle(const PatternInput& in) {
  const LineSettings s = line_settings(in);
  return rows_pattern(in, s.pitch, 0.5, [&](double x, double y, double d, double& phase) {
    // Adding to the phase, instead of computing it from x, keeps the wave unbroken when the
    // darkness changes. With pitch 6 and frequency 1, a wave is 9 long at darkness 1 and 36 at
    // darkness 0.
    phase += 0.5 * s.wave_number * (0.25 + 0.75 * d);
    return curve::Point{x, y + s.amplitude * std::pow(d, 1.5) * std::sin(phase)};
  });
}

StrokePath scribble(const PatternInput& in) {
  const LineSettings s = line_settings(in);
  const double loop = s.pitch / in.opts.frequency;
  return rows_pattern(in, s.pitch, 0.25, [&](double x, double y, double d, double& alpha) {
    // A quarter of two pi, matching the 0.25 sample step: one loop takes (3 - 2d) * loop along the
    // row. With pitch 6 and frequency 2, that is 3 at darkness 1 and 9 at darkness 0.
    alpha += 1.5707963267948966 / ((3 - 2 * d) * loop);
    const double rho = s.amplitude * std::pow(d, 0.75);
    return curve::Point{x + rho * std::cos(alpha), y + rho * std::sin(alpha)};
  });
}

StrokePath spiral(const PatternInput& in) {
  const LineSettings s = line_settings(in);
  const double w = in.field.width, h = in.field.height;
  const curve::Point c{w / 2, h / 2};
  // Half the diagonal reaches the corners; the extra pitch lets the last turn pass beyond them.
  const double outer = std::hypot(w, h) / 2 + s.pitch;
  StrokePath out;
  Polyline run;
  auto flush = [&] {
    if (run.empty()) return;
    write_polyline(simplify_polyline(run, line_tolerance), out);
    run.clear();
  };
  double theta = 0, phase = 0;
  for (;;) {
    // The radius grows by one pitch per full turn.
    const double r = s.pitch * theta / two_pi;
    if (r > outer) break;
    const double ct = std::cos(theta), st = std::sin(theta);
    const curve::Point b{c.x + r * ct, c.y + r * st};
    if (b.x >= 0 && b.x < w && b.y >= 0 && b.y < h) {
      const double d = sample_darkness(in.field, b.x, b.y);
      phase += 0.5 * s.wave_number * (0.75 * d + 0.25);
      const double rho = r + s.amplitude * std::pow(d, 1.5) * std::sin(phase);
      run.push_back({c.x + rho * ct, c.y + rho * st});
    } else {
      // Outside the area the current stretch is written out, so re-entry starts a new polyline
      // rather than a chord across the gap. The phase is kept.
      flush();
    }
    // Keeps samples about 0.5 apart along the curve at any radius. The floor avoids dividing by
    // zero at the centre and limits a step to 1 radian.
    theta += 0.5 / std::max(r, 0.5);
  }
  flush();
  return out;
}

}  // namespace halftone
