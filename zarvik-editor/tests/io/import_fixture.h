#pragma once
// Reading the import fixtures and looking at what the readers made.
#include <fstream>
#include <sstream>
#include <string>

#include "zarvik-core/model/project.h"

namespace import_test {

inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KV_FIXTURES) + "/import/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline const model::Object& object(const model::Document& doc, std::size_t i) {
  return doc.layers.at(i).objects.at(0);
}

inline const model::VectorPath& path_of(const model::Object& o) {
  return std::get<model::VectorPath>(o.geometry.value);
}

}  // namespace import_test
