#pragma once
// The canvas asks for every item on every frame, and most objects have not
// changed since the last one. The item text is kept per object together
// with a copy of everything a flat item is made from, and reused only when
// that copy matches the object bit for bit (so 0 and -0, which print
// differently, never share a text), or matches it in everything but the
// transform: a drag moves every selected object on every pointer move, and
// then only the item's transform field is written anew. Nothing else is
// trusted: the document is mutable from outside the editor, so there is no
// revision to go by.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zarvik-core/model/object.h"

namespace render_items {

// True when a flat list item of `a` and of `b` (same layer opacity) is the
// same text: every field the writer reads is bitwise equal.
bool same_item_inputs(const model::Object& a, const model::Object& b);

// Kept inputs and texts per editor stop growing past this many bytes
// (about: anchors, names and texts counted); later objects are written
// afresh every time.
inline constexpr std::size_t kItemCacheBytes = std::size_t{48} << 20;

class ItemCache {
 public:
  // Appends the kept text of the object's flat item and returns true when
  // its inputs are unchanged, or when only its transform differs (a drag):
  // then `write_frame` writes the new transform field in place of the old,
  // and the entry keeps the new text.
  bool append_kept(std::string& out, const model::Object& object, double layer_opacity,
                   void (*write_frame)(std::string&, const model::Object&));
  void store(const model::Object& object, double layer_opacity, std::string_view text);
  // The stamp of the object's kept text when its inputs are unchanged (the
  // entry is then in use for this pass), none when its text must be made.
  // A stamp names one text: it changes whenever the kept text does.
  std::optional<std::uint64_t> kept_stamp(const model::Object& object, double layer_opacity);
  // The stamp of the object's entry, none when it is not kept.
  std::optional<std::uint64_t> stamp_of(std::uint64_t id) const;
  // Drops what the last pass did not ask for, so the cache never outgrows
  // the artboard it draws.
  void sweep();

 private:
  struct Entry {
    model::Object inputs;
    double layer_opacity = 1.0;
    std::string text;
    std::size_t frame_at = 0, frame_end = 0;  // the transform field in text; both 0 if not found
    std::uint64_t pass = 0;
    std::size_t bytes = 0;
    std::uint64_t stamp = 0;
  };
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::uint64_t pass_ = 1;
  std::uint64_t next_stamp_ = 1;
  std::size_t bytes_ = 0;
};

// One cache per editor (by address) and thread, the few most recently used
// kept. An editor that reuses a freed one's address only ever meets texts
// whose inputs it matches exactly.
ItemCache& item_cache(const void* editor);

}  // namespace render_items
