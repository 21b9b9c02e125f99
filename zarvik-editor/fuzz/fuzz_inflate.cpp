// libFuzzer target: our inflate on any bytes, as zlib and as raw deflate,
// never crashes and never passes its cap by more than one piece.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zarvik-editor/io/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kCap = 1 << 20;
  for (const auto& out : {flate::zlib(in, kCap), flate::raw(in, kCap)})
    if (out.bytes.size() > kCap + flate::kPiece) std::abort();
  return 0;
}
