#pragma once
// The containers of a project file: project, artboards, documents, layers;
// and the whole-project operations (read, normalise, write).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvik-core/model/geometry.h"
#include "zarvik-core/model/journal.h"
#include "zarvik-core/model/object.h"
#include "zarvik-core/base/result.h"
#include "zarvik-core/model/settings.h"

namespace model {

struct Document;

struct Layer {
  std::uint64_t id = 0;
  std::string name;
  bool visible = true;
  bool locked = false;
  double opacity = 1.0;
  bool is_group = false;
  std::vector<Object> objects;
  bool operator==(const Layer&) const = default;

  // Appends a single-object layer named after the object, with the
  // document's next id, and returns it. At the last id the counter stays
  // put instead of wrapping around to ids already handed out.
  static Layer& from_object(Document& doc, Object object);
};

struct Document {
  double width = 0.0;   // CSS pixels
  double height = 0.0;
  std::optional<Color> background;  // none: transparent
  std::vector<Layer> layers;
  std::uint64_t next_id = 0;
  bool operator==(const Document&) const = default;

  // Reads the older single-document form and makes its layers regular
  // (see legacy.h).
  static kv::Result<Document> from_legacy_json(std::string_view text);
};

struct Sheet {
  std::string name;
  Document doc;
  bool operator==(const Sheet&) const = default;
};

inline constexpr std::uint32_t kFormatVersion = 2;

struct Project {
  std::uint32_t korvantile = 0;
  std::uint64_t active = 0;
  ViewSettings view;
  DocSettings settings;
  Journal journal;
  std::vector<Sheet> sheets;
  bool operator==(const Project&) const = default;

  // Either form of the text, normalised; or the reader's sentence.
  static kv::Result<Project> from_json(std::string_view text);
  // A new project around one document; not normalised.
  static Project from_document(Document doc);
  void normalize();
  // Two-space indented text; the error result is the writer's, never seen.
  kv::Result<std::string> to_json_pretty() const;
  // The same text handed to `sink` in pieces of about 1 MiB, never held whole.
  void write_json_pretty(const std::function<void(std::string_view)>& sink) const;
  // No white space at all; the engine's undo snapshots use it.
  kv::Result<std::string> to_json_compact() const;
};

// "Artboard N" with N counted from 1.
std::string artboard_name(std::size_t number);
// The artboard a project gets when it has none: 1000 x 800, white.
Sheet default_artboard();

}  // namespace model
