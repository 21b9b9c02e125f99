// Our HPGL read back by an independent HPGL reader (Debian's hp2xx), its
// drawn lines compared with the planned pen-down steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plot_fixtures.h"
#include "zarvik-core/json/json.h"
#include "zarvik-plot/plot.h"

namespace {

namespace fs = std::filesystem;
using toolpath::Point;

struct Line {
  Point a, b;
};

// DXF text is a series of line pairs, a group code and then its value. Stepping by two keeps the
// pairs aligned, so a value that happens to be "0" is not taken for a code.
std::vector<Line> dxf_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> t;
  for (std::string s; std::getline(in, s);) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    // Codes may be padded on the left. A blank line becomes an empty entry rather than being
    // dropped, which would shift every later pair.
    s.erase(0, s.find_first_not_of(' '));
    t.push_back(s);
  }
  std::vector<Line> out;
  for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
    if (!(t[i] == "0" && t[i + 1] == "LINE")) continue;
    Line l;
    // Code 0 opens the next entity and so ends this one. Codes 10 and 20 hold the start point, 11
    // and 21 the end point.
    for (std::size_t j = i + 2; j + 1 < t.size() && t[j] != "0"; j += 2) {
      const double v = std::atof(t[j + 1].c_str());
      if (t[j] == "10") l.a.x = v;
      if (t[j] == "20") l.a.y = v;
      if (t[j] == "11") l.b.x = v;
      if (t[j] == "21") l.b.y = v;
    }
    out.push_back(l);
  }
  return out;
}

TEST(Hp2xx, ReadsTheJobAndDrawsThePlannedSteps) {
  if (!fs::exists("/usr/bin/hp2xx")) GTEST_SKIP() << "hp2xx is not installed";
  auto pen_square = plot_fixtures::square(2, 300, 100, 150);
  pen_square.plot = model::ObjectPlot{model::Role::Draw};
  const auto doc = plot_fixtures::project_text(
      plot_fixtures::doc_with({plot_fixtures::square(1, 100, 100, 120), pen_square}));
  zarvik_plot::PlotOptions o;
  o.scale = 25.4 / 96;
  o.flip_y = false;
  o.blade_offset = 0.3;
  const std::string hpgl =
      json::from_json<std::string>(plot::generate_hpgl(doc, o, std::nullopt).value()).value();
  const auto preview = plot::plan_toolpath(doc, o, std::nullopt).value().first;

  const fs::path dir = fs::temp_directory_path() / ("kv-hp2xx-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string plt = (dir / "job.plt").string(), dxf = (dir / "job.dxf").string();
  std::ofstream(plt) << hpgl;
  // True size and a fixed 300 by 300 range keep the drawing from being scaled to fit, so its
  // coordinates can be compared with the plan in millimetres.
  const std::string cmd = "/usr/bin/hp2xx -q -t -x 0 -X 300 -y 0 -Y 300 -m dxf -f " + dxf + " " +
                          plt + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto lines = dxf_lines(dxf);
  fs::remove_all(dir);

  std::vector<Line> planned;
  // A pen-down run of n points gives n - 1 lines: five points make four.
  for (const auto& s : preview.segments)
    if (s.pen == toolpath::Pen::down)
      for (std::size_t i = 1; i < s.points.size(); ++i) planned.push_back({s.points[i - 1], s.points[i]});
  // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
  ASSERT_EQ(lines.size(), planned.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The tolerance is one plotter unit, 1/40 mm. Rounding to whole units moves a coordinate by at
    // most half of that.
    EXPECT_NEAR(lines[i].a.x, planned[i].a.x, 0.025) << i;
    EXPECT_NEAR(lines[i].a.y, planned[i].a.y, 0.025) << i;
    EXPECT_NEAR(lines[i].b.x, planned[i].b.x, 0.025) << i;
    EXPECT_NEAR(lines[i].b.y, planned[i].b.y, 0.025) << i;
  }
}

}  // namespace
