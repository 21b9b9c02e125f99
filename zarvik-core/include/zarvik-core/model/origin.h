/*
 * An Origin holds one of six kinds, each with the details that kind can have; which struct the
 * variant holds is itself the record of the kind. Equality needs the same kind on both sides and
 * then equal fields.
 */
#pragma once
// Where an object came from; carried through unchanged, nothing acts on it.
#include <optional>
#include <string>
#include <variant>

namespace model {

namespace origin_kind {

struct Drawn {
  std::string tool;
  bool operator==(const Drawn&) const = default;
};
struct Text {
  bool operator==(const Text&) const = default;
};
struct Imported {
  std::string format;
  // None is not the same as an empty string here: the two compare unequal.
  std::optional<std::string> source;
  std::optional<std::string> hash;
  bool operator==(const Imported&) const = default;
};
struct Traced {
  std::optional<std::string> source;
  std::optional<std::string> hash;
  bool operator==(const Traced&) const = default;
};
struct Library {
  std::string title;
  std::optional<std::string> id;
  std::optional<std::string> hash;
  bool operator==(const Library&) const = default;
};
struct Image {
  std::optional<std::string> source;
  std::optional<std::string> hash;
  bool operator==(const Image&) const = default;
};
}  // namespace origin_kind

struct Origin {
  using Drawn = origin_kind::Drawn;
  using Text = origin_kind::Text;
  using Imported = origin_kind::Imported;
  using Traced = origin_kind::Traced;
  using Library = origin_kind::Library;
  using Image = origin_kind::Image;

  // A default-made Origin is a Drawn with an empty tool, because a variant starts as its first
  // alternative; reordering the list changes that.
  std::variant<Drawn, Text, Imported, Traced, Library, Image> value;
  bool operator==(const Origin&) const = default;
};

}  // namespace model
