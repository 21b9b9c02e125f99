/*
 * Reads a JSON value as a double, looks up object members by key and compares values.
 */
#include "zarvik-core/json/json_value.h"

namespace json {

double Value::as_double() const {
  switch (type()) {
    case Type::Int: return static_cast<double>(as_int());
    case Type::Uint: return static_cast<double>(as_uint());
    case Type::Float: return std::get<double>(v_);
    // Non-numbers give 0.0, same as a real zero; check type() where that matters.
    default: return 0.0;
  }
}

const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  const auto& members = as_object();
  // Backwards, so the last duplicate wins: for {"a":1,"a":2}, "a" finds 2.
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->key == key) return &it->value;
  return nullptr;
}

bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

}  // namespace json
