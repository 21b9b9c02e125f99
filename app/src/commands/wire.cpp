/*
 * Turns a posted body into a named call with its payload, and a command's answer into a response
 * body. A posted body is one line of JSON header, then the args text and the blobs back to back,
 * cut by the lengths in the header. check_request is a separate test of the method and of the page
 * a request comes from.
 */
#include "app/commands/wire.h"

#include <optional>

#include "zarvik-core/json/json.h"

namespace wire {
namespace {

struct Header {
  std::string cmd;
  std::optional<std::uint64_t> args;
  std::vector<std::uint64_t> blobs;
  bool raw = false;
};

}  // namespace
}  // namespace wire

template <>
struct json::Codec<wire::Header> : json::Record<wire::Header> {
  static constexpr std::string_view name = "Header";
  static constexpr json::Field fields[] = {json::field<&wire::Header::cmd>("cmd", json::required),
                                           json::field<&wire::Header::args>("args"),
                                           json::field<&wire::Header::blobs>("blobs"),
                                           json::field<&wire::Header::raw>("raw")};
};

namespace wire {

kv::Result<PostedCall> read_call(const std::vector<std::uint8_t>& body) {
  const std::string_view all(reinterpret_cast<const char*>(body.data()), body.size());
  const std::size_t line_end = all.find('\n');
  if (line_end == std::string_view::npos) return kv::fail("malformed call: no header line");
  auto header = json::from_json<Header>(all.substr(0, line_end));
  if (!header) return kv::fail("malformed call: " + header.message());
  std::size_t at = line_end + 1;
  auto take = [&](std::uint64_t n) -> std::optional<std::string_view> {
    // at is never past the end, so the subtraction can't wrap, while at + n could overflow for a
    // huge n.
    if (n > all.size() - at) return std::nullopt;
    std::string_view part = all.substr(at, n);
    at += n;
    return part;
  };
  PostedCall call;
  call.name = header->cmd;
  // With args 2 and blobs [3], exactly five bytes must follow the header line: two of JSON text,
  // then three of blob. Four fail in take(), six fail the length check after the loop.
  if (header->args) {
    auto text = take(*header->args);
    if (!text) return kv::fail("malformed call: the body is shorter than its header says");
    call.payload.json = std::string(*text);
  }
  for (std::uint64_t n : header->blobs) {
    auto part = take(n);
    if (!part) return kv::fail("malformed call: the body is shorter than its header says");
    call.payload.blobs.emplace_back(part->begin(), part->end());
  }
  if (at != all.size()) return kv::fail("malformed call: the body is longer than its header says");
  if (header->raw) {
    if (call.payload.blobs.size() != 1) return kv::fail("malformed call: a raw payload is one blob");
    call.payload.is_bytes = true;
    call.payload.bytes = std::move(call.payload.blobs.front());
    call.payload.blobs.clear();
  }
  return call;
}

kv::Status check_request(std::string_view method, const char* referer, std::string_view own_origin) {
  const std::string_view from = referer ? referer : "";
  // The slash must follow the origin directly, or an origin ending in :80 would also accept one
  // ending in :8080. So own_origin has to come without a trailing slash, and a null referer fails
  // as an empty one.
  const bool ours = from.size() > own_origin.size() && from.substr(0, own_origin.size()) == own_origin &&
                    from[own_origin.size()] == '/';
  if (method != "POST" || !ours) return kv::fail(std::string(foreign_page));
  return {};
}

Body answer_body(command::Answer answer) {
  Body out;
  switch (answer.kind) {
    case command::Answer::Kind::json:
      out.content_type = json_type;
      out.bytes.assign(answer.text.begin(), answer.text.end());
      break;
    case command::Answer::Kind::bytes:
      out.content_type = bytes_type;
      out.bytes = std::move(answer.bytes);
      break;
    case command::Answer::Kind::error:
      out.content_type = error_type;
      out.bytes.assign(answer.text.begin(), answer.text.end());
      break;
  }
  return out;
}

}  // namespace wire
