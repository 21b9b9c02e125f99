// The libFuzzer entry of one target; KV_FUZZ_ENTRY names its function.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::KV_FUZZ_ENTRY(data, size);
}
