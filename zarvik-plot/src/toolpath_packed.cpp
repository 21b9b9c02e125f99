/*
 * Packs a toolpath into one byte buffer: a header length, a JSON header, padding, all coordinates,
 * the segment starts and one flag byte per segment. The header carries what is small or irregular,
 * such as tools and tool changes, along with the counts needed to find the arrays behind it. The
 * points are therefore counted before the header is written.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "zarvik-core/json/json.h"
#include "zarvik-plot/toolpath.h"
#include "zarvik-plot/toolpath_write.h"

namespace toolpath {
namespace {

static_assert(std::endian::native == std::endian::little, "the packed form is written in memory order");

template <class T>
void append(std::vector<std::uint8_t>& out, const T& value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &value, sizeof(T));
}

// Infinities become NaN too, so a reader has one bad value to test for.
double finite_or_nan(double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN(); }

// Bit 0 is pen down and the role sits above it: a drawn stroke gives 1 | 1 << 1 = 3, an ignored
// one 5, a cut 1.
std::uint8_t flags(const Segment& s) {
  std::uint8_t role = 0;
  if (s.attrs) role = s.attrs->role == Role::Draw ? 1 : s.attrs->role == Role::Ignore ? 2 : 0;
  return static_cast<std::uint8_t>((s.pen == Pen::down ? 1 : 0) | role << 1);
}

std::string header(const Toolpath& path, std::size_t points) {
  json::Writer w(false);
  w.begin_object();
  w.key("units");
  w.string(zarvik_plot::word(path.units));
  write_page_and_tools(w, path);
  w.key("segments");
  w.uint(path.segments.size());
  w.key("points");
  w.uint(points);
  w.key("changes");
  w.begin_array();
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    // Changes are rare, so they are stored as pairs of segment index and tool.
    if (!path.segments[i].tool_change) continue;
    w.begin_array();
    w.uint(i);
    write_tool(w, *path.segments[i].tool_change);
    w.end_array();
  }
  w.end_array();
  w.end_object();
  return w.take();
}

}  // namespace

std::vector<std::uint8_t> to_packed(const Toolpath& path) {
  std::size_t points = 0;
  for (const Segment& s : path.segments) points += s.points.size();
  const std::string head = header(path, points);
  std::vector<std::uint8_t> out;
  out.reserve(8 + head.size() + points * 16 + path.segments.size() * 5 + 4);
  append(out, static_cast<std::uint32_t>(head.size()));
  out.insert(out.end(), head.begin(), head.end());
  // Zero padding puts the doubles on an 8-byte boundary: 4 + 50 header bytes make 54, padded to
  // 56. The stored length leaves the padding out.
  out.resize((out.size() + 7) / 8 * 8, 0);
  for (const Segment& s : path.segments) {
    for (const Point& p : s.points) {
      append(out, finite_or_nan(p.x));
      append(out, finite_or_nan(p.y));
    }
  }
  // One more start than segments: point counts 2 and 5 give 0, 2, 7, so segment i runs from start
  // i up to start i + 1.
  std::uint32_t start = 0;
  append(out, start);
  for (const Segment& s : path.segments) {
    start += static_cast<std::uint32_t>(s.points.size());
    append(out, start);
  }
  for (const Segment& s : path.segments) out.push_back(flags(s));
  return out;
}

}  // namespace toolpath
