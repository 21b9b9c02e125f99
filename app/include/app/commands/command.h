#pragma once
// One command call as the platform layer hands it over, and its answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace command {

struct Answer {
  enum class Kind { json, bytes, error };
  Kind kind = Kind::json;
  std::string text;                 // JSON text, or the error sentence
  std::vector<std::uint8_t> bytes;  // raw-byte answers
};

inline Answer json_answer(std::string json) { return Answer{Answer::Kind::json, std::move(json), {}}; }
inline Answer bytes_answer(std::vector<std::uint8_t> bytes) { return Answer{Answer::Kind::bytes, {}, std::move(bytes)}; }
inline Answer error_answer(std::string sentence) { return Answer{Answer::Kind::error, std::move(sentence), {}}; }

// The argument payload: normally the text of a JSON object; the framework
// also allows raw bytes, which no command of ours reads. A call posted on
// the binary path carries its byte and large text values beside the text,
// which names each by its number: {"$bytes": i} for bytes, {"$text": i}
// for UTF-8 text (see args::Decoder).
struct Payload {
  bool is_bytes = false;
  std::string json;                 // empty means no arguments object
  std::vector<std::uint8_t> bytes;
  std::vector<std::vector<std::uint8_t>> blobs;
};

// The reply channel: answers exactly once. Copies share one channel; a
// channel dropped without an answer answers with an error, so no call is
// ever left waiting.
class Responder {
 public:
  Responder() = default;
  explicit Responder(std::function<void(Answer)> send);
  void operator()(Answer answer) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Call {
  std::string name;
  Payload payload;
  Responder reply;
};

}  // namespace command
