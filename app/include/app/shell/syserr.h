#pragma once
// The system's own text for a failure; the formatter itself lives in
// zarvik-core so that the native libraries write the same sentences.
#include "zarvik-core/base/syserr.h"

namespace syserr {

inline constexpr const char* invalid_utf8 = "stream did not contain valid UTF-8";

}  // namespace syserr
