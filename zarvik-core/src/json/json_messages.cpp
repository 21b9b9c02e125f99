// The sentences of the binding and the value descriptions inside them.
#include "zarvik-core/json/json.h"

#include <cstdio>

namespace json {

std::string describe_uint(std::uint64_t u) { return "integer `" + std::to_string(u) + "`"; }
std::string describe_int(std::int64_t i) { return "integer `" + std::to_string(i) + "`"; }
std::string describe_float(double f) { return "floating point `" + format_number(f) + "`"; }

// The text between double quotes, with quotes, backslashes and control
// characters escaped so the message stays one readable line.
std::string describe_string(std::string_view s) {
  std::string out = "string \"";
  for (char ch : s) {
    // The cast keeps UTF-8 bytes out of the control range. Where plain char is signed, 0xC3 would
    // be negative, pass the test below 0x20 and be escaped, while as unsigned it is 195 and is
    // copied unchanged.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

// Scalars are described with their content, arrays and objects only by kind, so the message stays
// short however large the container is.
std::string describe(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Type::Int: return describe_int(v.as_int());
    case Value::Type::Uint: return describe_uint(v.as_uint());
    case Value::Type::Float: return describe_float(v.as_double());
    case Value::Type::String: return describe_string(v.as_string());
    case Value::Type::Array: return "sequence";
    // Objects leave the switch for the final return, which also gives a result should the type
    // hold a value not listed here.
    case Value::Type::Object: break;
  }
  return "map";
}

// The first argument is a finished description, such as the result of describe(), and is inserted
// without further quoting or escaping.
kv::Error invalid_type(std::string_view unexpected, std::string_view expected) {
  return kv::Error{"invalid type: " + std::string(unexpected) + ", expected " + std::string(expected)};
}

kv::Error invalid_value(std::string_view unexpected, std::string_view expected) {
  return kv::Error{"invalid value: " + std::string(unexpected) + ", expected " + std::string(expected)};
}

kv::Error invalid_length(std::size_t length, std::string_view expected) {
  return kv::Error{"invalid length " + std::to_string(length) + ", expected " + std::string(expected)};
}

kv::Error missing_field(std::string_view name) { return kv::Error{"missing field `" + std::string(name) + "`"}; }

kv::Error duplicate_field(std::string_view name) {
  return kv::Error{"duplicate field `" + std::string(name) + "`"};
}

// The wording depends on how many names are listed. None gives "there are no variants", one is
// named alone, two are joined by "or", and three names a, b and c read "expected one of" followed
// by all three, each in backticks and separated by commas.
kv::Error unknown_variant(std::string_view text, std::span<const std::string_view> listed) {
  std::string m = "unknown variant `" + std::string(text) + "`, ";
  if (listed.empty()) return kv::Error{m + "there are no variants"};
  m += "expected ";
  if (listed.size() == 1) return kv::Error{m + "`" + std::string(listed[0]) + "`"};
  if (listed.size() == 2)
    return kv::Error{m + "`" + std::string(listed[0]) + "` or `" + std::string(listed[1]) + "`"};
  m += "one of ";
  for (std::size_t k = 0; k < listed.size(); ++k) {
    if (k) m += ", ";
    m += "`" + std::string(listed[k]) + "`";
  }
  return kv::Error{m};
}

}  // namespace json
