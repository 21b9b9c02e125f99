#pragma once
// Reading from a value already held in memory: the content of a tagged union
// (held while its tag is looked for) and parsed command arguments.
#include "zarvik-core/json/json.h"

#include <span>
#include <string>
#include <string_view>

namespace json::detail {

// "struct Point" and "struct Point with 2 elements".
std::string struct_name(const RecordInfo& info);
std::string struct_with(const RecordInfo& info);
int find_field(const RecordInfo& info, std::string_view key);
int find_word(std::span<const std::string_view> words, std::string_view text);

// Reads variant `tag` of a union from the members (or elements) held after
// the tag was taken out.
kv::Status read_variant(const Value& rest, std::size_t tag, VariantSink& sink);

}  // namespace json::detail
