/*
 * Keeps the written text of drawn items, so that an object that has not changed need not be
 * written again. A caller asks append_kept first, writes the item itself and hands it to store
 * when that fails, and calls sweep at the end of a pass to drop entries the pass did not touch.
 * Whether kept text still holds is decided by comparing a kept copy of the object, field by field,
 * through the same overloads. An object that was merely moved has its transform field replaced
 * inside the kept text. Each editor has its own cache, and bytes_ follows the estimated cost of
 * the entries.
 */
#include "render/render_cache.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

namespace render_items {
namespace {

constexpr std::size_t kEditorsKept = 4;

// Each record is taken apart field by field with a structured binding, so a
// field added to any of them stops the build here until it is compared.

bool same(double a, double b) {
  // Compares bits, not values. A NaN matches the same NaN, so an object holding one can still be
  // found, while 0.0 and -0.0 count as different because they may be written differently.
  std::uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// The constraint keeps doubles out of this overload, so they reach the bitwise one above.
template <class T>
  requires(std::is_integral_v<T> || std::is_enum_v<T>)
bool same(T a, T b) {
  return a == b;
}

bool same(const std::string& a, const std::string& b) { return a == b; }

// Declared ahead because the record overloads below call these templates on their members before
// the definitions appear.
template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b);
template <class T>
bool same(const kv::Boxed<T>& a, const kv::Boxed<T>& b);
template <class T>
bool same(const std::vector<T>& a, const std::vector<T>& b);
template <class T, std::size_t N>
bool same(const std::array<T, N>& a, const std::array<T, N>& b);
template <class... T>
bool same(const std::variant<T...>& a, const std::variant<T...>& b);

bool same(const model::Point& a, const model::Point& b) {
  const auto& [ax, ay] = a;
  const auto& [bx, by] = b;
  return same(ax, bx) && same(ay, by);
}

// Channels are bytes, so plain equality is exact here.
bool same(const model::Color& a, const model::Color& b) {
  const auto& [ar, ag, ab, aa] = a;
  const auto& [br, bg, bb, ba] = b;
  return ar == br && ag == bg && ab == bb && aa == ba;
}

bool same(const model::Anchor& a, const model::Anchor& b) {
  const auto& [ap, ai, ao] = a;
  const auto& [bp, bi, bo] = b;
  return same(ap, bp) && same(ai, bi) && same(ao, bo);
}

bool same(const model::SubPath& a, const model::SubPath& b) {
  const auto& [aa, ac] = a;
  const auto& [ba, bc] = b;
  return ac == bc && same(aa, ba);
}

bool same(const model::VectorPath& a, const model::VectorPath& b) {
  const auto& [as] = a;
  const auto& [bs] = b;
  return same(as, bs);
}

bool same(const model::Primitive::Rect& a, const model::Primitive::Rect& b) {
  const auto& [aw, ah] = a;
  const auto& [bw, bh] = b;
  return same(aw, bw) && same(ah, bh);
}
bool same(const model::Primitive::RoundedRect& a, const model::Primitive::RoundedRect& b) {
  const auto& [aw, ah, ar] = a;
  const auto& [bw, bh, br] = b;
  return same(aw, bw) && same(ah, bh) && same(ar, br);
}
bool same(const model::Primitive::Ellipse& a, const model::Primitive::Ellipse& b) {
  const auto& [ax, ay] = a;
  const auto& [bx, by] = b;
  return same(ax, bx) && same(ay, by);
}
bool same(const model::Primitive::Line& a, const model::Primitive::Line& b) {
  const auto& [as, ae] = a;
  const auto& [bs, be] = b;
  return same(as, bs) && same(ae, be);
}
bool same(const model::Primitive::Polygon& a, const model::Primitive::Polygon& b) {
  const auto& [as, ar] = a;
  const auto& [bs, br] = b;
  return as == bs && same(ar, br);
}
bool same(const model::Primitive::Star& a, const model::Primitive::Star& b) {
  const auto& [ap, ao, ai] = a;
  const auto& [bp, bo, bi] = b;
  return ap == bp && same(ao, bo) && same(ai, bi);
}
bool same(const model::Primitive::Arrow& a, const model::Primitive::Arrow& b) {
  const auto& [al, as, ahl, ahw, aha] = a;
  const auto& [bl, bs, bhl, bhw, bha] = b;
  return same(al, bl) && same(as, bs) && same(ahl, bhl) && same(ahw, bhw) && same(aha, bha);
}
bool same(const model::Primitive& a, const model::Primitive& b) {
  const auto& [av] = a;
  const auto& [bv] = b;
  return same(av, bv);
}
bool same(const model::Geometry& a, const model::Geometry& b) {
  const auto& [av] = a;
  const auto& [bv] = b;
  return same(av, bv);
}

bool same(const model::Fill& a, const model::Fill& b) {
  const auto& [ac] = a;
  const auto& [bc] = b;
  return same(ac, bc);
}
bool same(const model::Stroke& a, const model::Stroke& b) {
  const auto& [ac, aw, acap, aj, ad, aal] = a;
  const auto& [bc, bw, bcap, bj, bd, bal] = b;
  return same(ac, bc) && same(aw, bw) && acap == bcap && aj == bj && same(ad, bd) && aal == bal;
}
bool same(const model::Style& a, const model::Style& b) {
  const auto& [af, as] = a;
  const auto& [bf, bs] = b;
  return same(af, bf) && same(as, bs);
}

bool same(const model::WidthStop& a, const model::WidthStop& b) {
  const auto& [as, at, aw] = a;
  const auto& [bs, bt, bw] = b;
  return as == bs && same(at, bt) && same(aw, bw);
}
bool same(const model::StrokeProfile& a, const model::StrokeProfile& b) {
  const auto& [as] = a;
  const auto& [bs] = b;
  return same(as, bs);
}

bool same(const model::ShadowKind::Drop& a, const model::ShadowKind::Drop& b) {
  const auto& [ax, ay] = a;
  const auto& [bx, by] = b;
  return same(ax, bx) && same(ay, by);
}
bool same(const model::ShadowKind::Block& a, const model::ShadowKind::Block& b) {
  const auto& [ax, ay] = a;
  const auto& [bx, by] = b;
  return same(ax, bx) && same(ay, by);
}
bool same(const model::ShadowKind::Cast& a, const model::ShadowKind::Cast& b) {
  const auto& [as, al, am] = a;
  const auto& [bs, bl, bm] = b;
  return same(as, bs) && same(al, bl) && am == bm;
}
bool same(const model::ShadowKind& a, const model::ShadowKind& b) {
  const auto& [av] = a;
  const auto& [bv] = b;
  return same(av, bv);
}
bool same(const model::ShadowMeta& a, const model::ShadowMeta& b) {
  const auto& [ak, ac, ae, ar] = a;
  const auto& [bk, bc, be, br] = b;
  return same(ak, bk) && same(ac, bc) && same(ae, be) && same(ar, br);
}

bool same(const model::VoronoiMeta& a, const model::VoronoiMeta& b) {
  const auto& [as, arng, arel, amin, amax, around, agap, aclip, adraw] = a;
  const auto& [bs, brng, brel, bmin, bmax, bround, bgap, bclip, bdraw] = b;
  return as == bs && arng == brng && arel == brel && same(amin, bmin) && same(amax, bmax) &&
         same(around, bround) && same(agap, bgap) && aclip == bclip && adraw == bdraw;
}
bool same(const model::HatchMeta& a, const model::HatchMeta& b) {
  const auto& [ap, asp, aan, ac, aw, arole, ahead, av] = a;
  const auto& [bp, bsp, ban, bc, bw, brole, bhead, bv] = b;
  return ap == bp && same(asp, bsp) && same(aan, ban) && same(ac, bc) && same(aw, bw) && arole == brole &&
         same(ahead, bhead) && same(av, bv);
}

// These definitions have to stay below the record overloads. Those live in this unnamed namespace,
// where argument-dependent lookup for the model types does not reach, so a template body finds
// only the overloads declared above it. A new record's overload belongs above this point too.
template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
  // Two empty values are equal, one empty and one full are not, and contents are compared only
  // when both are present.
  if (a.has_value() != b.has_value()) return false;
  return !a || same(*a, *b);
}
template <class T>
bool same(const kv::Boxed<T>& a, const kv::Boxed<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || same(*a, *b);
}
template <class T>
bool same(const std::vector<T>& a, const std::vector<T>& b) {
  // Equal sizes keep b[i] in range below; order matters, so the same elements rearranged count as
  // a change.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}
template <class T, std::size_t N>
bool same(const std::array<T, N>& a, const std::array<T, N>& b) {
  for (std::size_t i = 0; i < N; ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}
template <class... T>
bool same(const std::variant<T...>& a, const std::variant<T...>& b) {
  // The index is checked first because std::get throws when b holds another alternative.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        return same(x, std::get<X>(b));
      },
      a);
}

}  // namespace

namespace {

// Says whether the transform takes part in the comparison. Leaving it out is how append_kept
// recognises an object that has only moved.
enum class Frame { compared, ignored };

bool same_inputs(const model::Object& a, const model::Object& b, Frame frame) {
  // Not read by a flat item: visibility (hidden objects have none), the
  // lock, text settings, plot settings, the extrusion (only the 3-D view
  // draws it, and it is never cached) and the origin.
  const auto& [aid, aname, atr, ageo, astyle, avis, alock, atext, aimg, aplot, aprof, aext, ashadow, ahatch, aop,
               aorigin] = a;
  const auto& [bid, bname, btr, bgeo, bstyle, bvis, block, btext, bimg, bplot, bprof, bext, bshadow, bhatch, bop,
               borigin] = b;
  (void)avis, (void)alock, (void)atext, (void)aplot, (void)aext, (void)aorigin;
  (void)bvis, (void)block, (void)btext, (void)bplot, (void)bext, (void)borigin;
  // Image items are not cached: their data URL may run to megabytes.
  if (aimg || bimg) return false;
  // Cheap fields come first, so during a drag the full comparison fails at the transform before
  // any geometry is walked.
  return aid == bid && same(aop, bop) && (frame == Frame::ignored || same(atr, btr)) && same(aname, bname) &&
         same(astyle, bstyle) && same(ageo, bgeo) && same(aprof, bprof) && same(ashadow, bshadow) &&
         same(ahatch, bhatch);
}

// Where `"transform":[...]` lies in an item text. Inside the name before
// it every quote is escaped, so the first `,"transform":[` is the field.
std::pair<std::size_t, std::size_t> frame_field(std::string_view text) {
  // The range runs from the leading comma to just past the closing bracket. In
  // {"id":7,"transform":[1,0]} it is 7 to 25. A pair of zeros means the field was not found, which
  // append_kept reads from the zero end.
  constexpr std::string_view kField = ",\"transform\":[";
  const std::size_t at = text.find(kField);
  if (at == std::string_view::npos) return {0, 0};
  const std::size_t close = text.find(']', at + kField.size());
  if (close == std::string_view::npos) return {0, 0};
  return {at, close + 1};
}

}  // namespace

bool same_item_inputs(const model::Object& a, const model::Object& b) { return same_inputs(a, b, Frame::compared); }

namespace {

// An estimate for the byte limit, not a measurement. Anchors are counted only for free paths, and
// text counts at twice its length, so 100 characters add 200.
std::size_t cost_of(const model::Object& o, std::string_view text) {
  std::size_t anchors = 0;
  if (const auto* p = std::get_if<model::VectorPath>(&o.geometry.value))
    for (const auto& sub : p->subpaths) anchors += sub.anchors.size();
  return sizeof(model::Object) + anchors * sizeof(model::Anchor) + o.name.size() + 2 * text.size();
}

}  // namespace

// Appends the kept text and returns true, or returns false with out unchanged, and then the caller
// has to write the item. The write_frame callback has to produce exactly the span frame_field cuts
// out, leading comma and closing bracket included, or the joined text is broken.
bool ItemCache::append_kept(std::string& out, const model::Object& object, double layer_opacity,
                            void (*write_frame)(std::string&, const model::Object&)) {
  auto it = entries_.find(object.id);
  if (it == entries_.end()) return false;
  Entry& e = it->second;
  // The layer's opacity is not part of the object, so it is kept and compared separately.
  if (!same(e.layer_opacity, layer_opacity)) return false;
  if (same_inputs(e.inputs, object, Frame::compared)) {
    e.pass = pass_;
    out += e.text;
    return true;
  }
  // Moved only, as in a drag: the kept text with the new transform field.
  // A line fill is laid in artboard space, so moving its object changes its
  // lines; such an item is written afresh.
  if (object.hatch || e.frame_end == 0 || !same_inputs(e.inputs, object, Frame::ignored)) return false;
  // The new text is built directly in out, which may already hold other items, so positions are
  // taken relative to this start. If the old field ran from 7 to 25 and the new one is 22
  // characters long, the end becomes 29 and the start stays 7.
  const std::size_t at = out.size();
  out.append(e.text, 0, e.frame_at);
  write_frame(out, object);
  const std::size_t frame_end = out.size() - at;
  out.append(e.text, e.frame_end, std::string::npos);
  // This view points into out, so nothing may be appended to out until the entry has taken its
  // copy.
  const std::string_view text = std::string_view(out).substr(at);
  const std::size_t cost = cost_of(object, text);
  bytes_ = bytes_ - e.bytes + cost;
  e.bytes = cost;
  e.text.assign(text);
  e.frame_end = frame_end;
  // Copying the transform is enough, since the other compared fields were just found equal. Fields
  // that same_inputs ignores may grow stale here without affecting a later match.
  e.inputs.transform = object.transform;
  e.pass = pass_;
  return true;
}

void ItemCache::store(const model::Object& object, double layer_opacity, std::string_view text) {
  if (object.image) return;
  const std::size_t cost = cost_of(object, text);
  auto it = entries_.find(object.id);
  // The old cost comes off first, so an entry being replaced does not count against its own
  // successor.
  if (it != entries_.end()) bytes_ -= it->second.bytes;
  // A text that does not fit also removes the object's old entry, which is out of date by now.
  // With a limit of 100, 90 held and 30 of that its own, a new cost of 50 gives 60 + 50, so the
  // entry goes and 60 remain.
  if (bytes_ + cost > kItemCacheBytes) {
    if (it != entries_.end()) entries_.erase(it);
    return;
  }
  // A changed object's entry is overwritten where it lies: assigning over
  // the kept copy reuses its buffers rather than freeing and allocating
  // them again for every object on every pointer move of a drag.
  Entry& e = it != entries_.end() ? it->second : entries_[object.id];
  e.inputs = object;
  e.layer_opacity = layer_opacity;
  e.text.assign(text);
  // Where no field is found both are zero, and the entry can then be reused only on an exact
  // match.
  std::tie(e.frame_at, e.frame_end) = frame_field(text);
  e.pass = pass_;
  e.bytes = cost;
  bytes_ += cost;
}

// Meant to run once after all items of a pass were asked for or stored. An entry without the
// current stamp belongs to an object that was not drawn from the cache or stored in this pass, for
// instance a deleted one. Raising pass_ afterwards makes the surviving stamps old, so each entry
// has to be used again to outlast the next sweep.
void ItemCache::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.pass != pass_) {
      bytes_ -= it->second.bytes;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  ++pass_;
}

// The editor pointer serves only as a key and is never followed. The slots are per thread, so no
// lock is needed. The returned reference points into a vector that a call for another editor may
// reorder, grow or trim, so it should not be held across such a call.
ItemCache& item_cache(const void* editor) {
  struct Slot {
    const void* editor;
    ItemCache cache;
  };
  thread_local std::vector<Slot> slots;
  auto it = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.editor == editor; });
  if (it != slots.end()) {
    // Most recent last.
    std::rotate(it, it + 1, slots.end());
    return slots.back().cache;
  }
  // The front slot is the one unused for longest. With A, B, C, D kept, using B gives A, C, D, B,
  // and a new editor E then pushes out A.
  if (slots.size() >= kEditorsKept) slots.erase(slots.begin());
  slots.push_back({editor, {}});
  return slots.back().cache;
}

}  // namespace render_items
