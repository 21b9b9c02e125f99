#pragma once
// How values cross between the page and the engine (the facade in
// frontend/src/engine/binding.ts undoes each of these): lists and bytes as
// fresh typed arrays, records as JSON text, bulk results (large JSON and
// document text) as a byte view of UTF-8 the instance keeps (bulk arrays
// in pieces, see json::split_array), "none" as
// undefined or as a sentinel number, and failures handed back by
// `takeError` (the facade throws them).
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarvik-core/geom/curve.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-core/base/result.h"

namespace crossing {

using emscripten::val;

// "None" for an optional whole number (2^53 - 1) and for an optional small
// unsigned number.
inline constexpr double kNoneId = 9007199254740991.0;
inline constexpr std::uint32_t kNoneSmall = 16777215;
// Never a valid artboard, subpath or anchor index.
inline constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

// A copy, never a view: a view into the heap dies when the heap grows.
inline val f64(const std::vector<double>& v) {
  val view = val(emscripten::typed_memory_view(v.size(), v.data()));
  return val::global("Float64Array").new_(view);
}

inline val f64_ids(const std::vector<std::uint64_t>& ids) {
  return f64(std::vector<double>(ids.begin(), ids.end()));
}

inline val bytes(const std::vector<std::uint8_t>& v) {
  val view = val(emscripten::typed_memory_view(v.size(), v.data()));
  return val::global("Uint8Array").new_(view);
}

// Bulk text as a view over bytes the instance keeps until its next bulk
// answer. Handing out a std::string would cost a byte-by-byte JavaScript scan
// for the terminating zero before decoding (about 8 ms for the canvas's
// render items); the facade instead decodes the view with TextDecoder (an
// array piece by piece) before it makes any other engine call, so a later
// heap growth cannot touch what it read.
inline val text_view(const std::string& kept) {
  return val(emscripten::typed_memory_view(kept.size(), reinterpret_cast<const unsigned char*>(kept.data())));
}

inline val bounds(const std::optional<curve::Rect>& r) {
  if (!r) return val::undefined();
  return f64({r->x0, r->y0, r->x1, r->y1});
}

inline val text_or_undefined(const std::optional<std::string>& s) { return s ? val(*s) : val::undefined(); }

inline double id_or_none(const std::optional<std::uint64_t>& id) {
  return id ? static_cast<double>(*id) : kNoneId;
}

inline std::uint32_t small_or_none(const std::optional<std::uint32_t>& n) { return n ? *n : kNoneSmall; }

inline std::uint64_t id(double v) { return editor::id_from_double(v); }

// Indices arrive as doubles so that -1, NaN or 2^32 are out of range (and
// are answered as no index) instead of wrapping round to a valid index.
inline std::uint32_t index(double v) {
  if (!(v >= 0.0) || v >= 4294967296.0) return kNoIndex;
  return static_cast<std::uint32_t>(v);
}

inline std::vector<double> numbers(const val& list) {
  if (list.isUndefined() || list.isNull()) return {};
  return emscripten::convertJSArrayToNumberVector<double>(list);
}

inline std::vector<std::uint64_t> ids(const val& list) {
  std::vector<std::uint64_t> out;
  for (double d : numbers(list)) out.push_back(id(d));
  return out;
}

inline std::vector<std::uint8_t> byte_list(const val& list) {
  if (list.isUndefined() || list.isNull()) return {};
  return emscripten::convertJSArrayToNumberVector<std::uint8_t>(list);
}

// Bytes (UTF-8 text) given as one byte array or as a list of them, copied
// into the heap joined, each array in one go.
inline std::string byte_text(const val& bytes) {
  if (bytes.isUndefined() || bytes.isNull()) return {};
  const bool list = val::global("Array").call<bool>("isArray", bytes);
  const std::size_t count = list ? bytes["length"].as<std::size_t>() : 1;
  auto chunk_at = [&](std::size_t i) { return list ? bytes[i] : bytes; };
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) size += chunk_at(i)["length"].as<std::size_t>();
  std::string out(size, '\0');
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    val chunk = chunk_at(i);
    const std::size_t n = chunk["length"].as<std::size_t>();
    val(emscripten::typed_memory_view(n, reinterpret_cast<unsigned char*>(out.data() + at))).call<void>("set", chunk);
    at += n;
  }
  return out;
}

inline std::optional<std::string> optional_text(const val& v) {
  if (v.isUndefined() || v.isNull()) return std::nullopt;
  return v.as<std::string>();
}

// What a call could not do. The instance keeps it until the facade takes it
// and throws it there: a JavaScript throw from inside C++ would unwind the
// engine's frames without their clean-up, leaking heap and stack space of
// the module that every tab shares with each failed call.
struct Failure {
  std::string message;
  bool bad_record = false;  // thrown as an Error object, else as the string
};

inline val take(std::optional<Failure>& failure) {
  if (!failure) return val::undefined();
  val out = failure->bad_record ? val::global("Error").new_(val(failure->message)) : val(failure->message);
  failure.reset();
  return out;
}

}  // namespace crossing
