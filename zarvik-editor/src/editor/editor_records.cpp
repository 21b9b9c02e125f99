/*
 * Turns records into JSON text, and path nodes also into a flat list of doubles. Nodes and the
 * journal summary are put out key by key through a writer, while text meta and origin go through
 * their codec and then lose their null members. In the JSON forms an absent optional value has no
 * key; the packed form has a fixed width, so it marks absence with flags.
 */
#include "zarvik-editor/editor/editor_records.h"

#include <algorithm>

#include "zarvik-core/json/json.h"
#include "zarvik-core/model/model_json.h"

namespace editor {
namespace {

void pair(json::Writer& w, const model::Point& p) {
  w.begin_array();
  w.number(p.x);
  w.number(p.y);
  w.end_array();
}

// The record as its codec writes it, without the members that are null.
template <class T>
std::string without_nulls(const T& record) {
  // Only the record's own members are tested, so a null deeper inside a member stays.
  json::Value v = json::to_value(record);
  if (v.is_object()) std::erase_if(v.as_object(), [](const json::Member& m) { return m.value.is_null(); });
  return json::to_json_compact(v);
}

}  // namespace

std::string nodes_json(const std::vector<model::SubPath>& subpaths) {
  json::Writer w(false);
  w.begin_array();
  for (const auto& sub : subpaths) {
    w.begin_object();
    w.key("anchors");
    w.begin_array();
    for (const auto& a : sub.anchors) {
      w.begin_object();
      w.key("point");
      pair(w, a.point);
      if (a.handle_in) {
        w.key("handleIn");
        pair(w, *a.handle_in);
      }
      if (a.handle_out) {
        w.key("handleOut");
        pair(w, *a.handle_out);
      }
      w.end_object();
    }
    w.end_array();
    w.key("closed");
    w.boolean(sub.closed);
    w.end_object();
  }
  w.end_array();
  return w.take();
}

std::vector<double> nodes_packed(const std::vector<model::SubPath>& subpaths) {
  std::size_t size = 0;
  for (const auto& sub : subpaths) size += 2 + kPackedAnchor * sub.anchors.size();
  std::vector<double> out;
  out.reserve(size);
  for (const auto& sub : subpaths) {
    out.push_back(static_cast<double>(sub.anchors.size()));
    out.push_back(sub.closed ? 1 : 0);
    for (const auto& a : sub.anchors) {
      const model::Point none{0, 0};
      const model::Point& in = a.handle_in ? *a.handle_in : none;
      const model::Point& hout = a.handle_out ? *a.handle_out : none;
      // Seven numbers per anchor: point, flags, handle in, handle out. The flags add 1 for a
      // handle in and 2 for a handle out, so both give 3. They are needed because an absent handle
      // is written as 0,0, where a real one may also stand. One subpath of two anchors takes 2 + 2
      // * 7 = 16 numbers.
      out.insert(out.end(), {a.point.x, a.point.y, (a.handle_in ? 1.0 : 0.0) + (a.handle_out ? 2.0 : 0.0), in.x, in.y,
                             hout.x, hout.y});
    }
  }
  return out;
}

std::string text_meta_json(const model::TextMeta& meta) { return without_nulls(meta); }

std::string origin_json(const model::Origin& origin) { return without_nulls(origin); }

std::string journal_summary_json(const journal::Summary& s) {
  json::Writer w(false);
  w.begin_object();
  w.key("enabled");
  w.boolean(s.enabled);
  // The list's type is deduced from its pairs, so these counters must share one type.
  for (auto [key, n] : {std::pair{"entries", s.entries}, std::pair{"edits", s.edits}, std::pair{"undos", s.undos},
                        std::pair{"sessions", s.sessions}, std::pair{"activeMs", s.active_ms}}) {
    w.key(key);
    w.uint(n);
  }
  if (s.first_at) {
    w.key("firstAt");
    w.uint(*s.first_at);
  }
  if (s.last_at) {
    w.key("lastAt");
    w.uint(*s.last_at);
  }
  w.key("originCounts");
  w.begin_object();
  for (const auto& [label, n] : s.origin_counts) {
    w.key(label);
    w.uint(n);
  }
  w.end_object();
  w.key("frames");
  w.uint(s.frames);
  w.key("verification");
  w.begin_object();
  w.key("ok");
  // Presence decides, not value: a held 0 still gives ok as false and is written as brokenAt.
  w.boolean(!s.broken_at);
  if (s.broken_at) {
    w.key("brokenAt");
    w.uint(*s.broken_at);
  }
  w.end_object();
  w.end_object();
  return w.take();
}

}  // namespace editor
