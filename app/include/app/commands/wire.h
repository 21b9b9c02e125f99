#pragma once
// The window's binary path: a call the page posts to our own scheme as one
// request body, and its answer as one response body. Bytes cross as bytes;
// JSON stays for records.
//
// The body: one line of JSON {"cmd": name, "args": n, "blobs": [n0, ...]},
// a line feed, n bytes of the arguments' JSON text, then each blob's bytes
// in order ("args" absent: no arguments object; "raw": true: the call's
// payload is raw bytes, blob 0). The arguments name the blobs as
// args::Decoder reads them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/command.h"
#include "zarvik-core/base/result.h"

namespace wire {

// The address the page posts calls to, under our origin.
inline constexpr std::string_view call_path = "/__kv/call";

// Both paths refuse a call from any page but our own with this sentence.
inline constexpr std::string_view foreign_page = "commands are only accepted from the application's own page";

struct PostedCall {
  std::string name;
  command::Payload payload;
};

// A body the page did not write as above fails with "malformed call: "
// and what is wrong.
kv::Result<PostedCall> read_call(const std::vector<std::uint8_t>& body);

// A posted call is ours when it is a POST from a document under our origin,
// by its Referer header (WebKit hands a scheme request no Origin header; a
// page cannot make its Referer name another origin, only leave it out);
// else foreign_page.
kv::Status check_request(std::string_view method, const char* referer, std::string_view own_origin);

struct Body {
  std::string content_type;
  std::vector<std::uint8_t> bytes;
};

inline constexpr std::string_view json_type = "application/json";
inline constexpr std::string_view bytes_type = "application/octet-stream";
inline constexpr std::string_view error_type = "text/plain; charset=utf-8";

// The answer as the page reads it: the kind by the content type, the JSON
// text, the bytes or the error sentence as the body.
Body answer_body(command::Answer answer);

}  // namespace wire
