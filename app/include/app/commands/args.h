#pragma once
// Decoding the named arguments of one command call. Keys are read one at a
// time in the command's order; the first failure is the call's answer, worded
// as the framework words it. Byte lists at the top level ("bytes", "png") are
// read straight from the text into bytes, never through a JSON tree (a list
// of numbers is how kv-invoke and the tests give bytes).
//
// On the window's binary path byte and large text values cross beside the
// text and the text names them: {"$bytes": i} stands for the call's blob i
// as bytes, {"$text": i} for blob i as UTF-8 text (checked). At the top
// level the blob becomes the argument itself; inside a record a byte value
// becomes the list of numbers the record's reader takes (only small ones
// cross there: the favicon set's icons). Markers mean nothing in a call
// without blobs.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/command.h"
#include "zarvik-core/json/json.h"
#include "zarvik-core/base/result.h"

namespace args {

// One top-level member: its key and either the parsed value or the bytes of
// a byte list read on the fast path.
struct Member {
  std::string key;
  std::optional<json::Value> value;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string error;  // the reader's message when the value did not parse
};

class Decoder {
 public:
  // Top-level members named "bytes" or "png" take the fast path when they
  // are plain byte lists; anything else under those keys goes the usual way.
  // The payload's blobs move into the members that name them.
  Decoder(std::string_view command, command::Payload& payload);

  template <class T>
  kv::Result<T> required(std::string_view key) {
    KV_TRY(const Member* m, lookup(key));
    if (!m) return missing(key);
    if (!m->error.empty()) return invalid(key, m->error);
    auto r = decode<T>(*m);
    if (!r) return invalid(key, r.message());
    return std::move(r).value();
  }

  // Absent and null both give no value.
  template <class T>
  kv::Result<std::optional<T>> optional(std::string_view key) {
    KV_TRY(const Member* m, lookup(key));
    if (!m) return std::optional<T>();
    if (!m->error.empty()) return invalid(key, m->error);
    if (m->value && m->value->is_null()) return std::optional<T>();
    auto r = decode<T>(*m);
    if (!r) return invalid(key, r.message());
    return std::optional<T>(std::move(r).value());
  }

  // A file-system path: text without U+0000, which the system would take as
  // the end of the path and so open another file than the one named.
  kv::Result<std::string> path(std::string_view key);
  kv::Result<std::optional<std::string>> optional_path(std::string_view key);

  kv::Result<std::vector<std::uint8_t>> byte_list(std::string_view key);
  kv::Result<std::optional<std::vector<std::uint8_t>>> optional_byte_list(std::string_view key);

  kv::Error missing(std::string_view key) const;
  kv::Error invalid(std::string_view key, std::string_view message) const;

 private:
  // The member with this key (the last one when repeated), nullptr when
  // absent, or the bytes-payload error.
  kv::Result<const Member*> lookup(std::string_view key) const;
  // Bytes read on the fast path or from a blob as a list of numbers again,
  // for a key read as something else.
  static json::Value bytes_value(const Member& m);
  template <class T>
  static kv::Result<T> decode(const Member& m) {
    return m.value ? json::from_value<T>(*m.value) : json::from_value<T>(bytes_value(m));
  }

  std::string command_;
  bool bytes_payload_ = false;
  std::string payload_error_;  // the text was no JSON object at all
  std::vector<Member> members_;
};

// The fast path on its own: a JSON array of integers 0..255 written plainly
// (no fractions, exponents or signs); nothing for any other text.
std::optional<std::vector<std::uint8_t>> scan_byte_list(std::string_view text);

// For a list the fast path refused: the message of its first element that is
// no byte, found element by element without building the list as a JSON
// value (ten million numbers would take gigabytes); nothing when every
// element is a byte or the text is no well-formed list, which the JSON layer
// then judges as usual.
std::optional<std::string> byte_list_refusal(std::string_view text);

}  // namespace args
