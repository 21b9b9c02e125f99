#pragma once
// The system's own text for a failure: strerror's message followed by
// " (os error N)", as every file sentence of the command layer shows it.
#include <string>

namespace syserr {

std::string os_error(int code);
inline constexpr const char* invalid_utf8 = "stream did not contain valid UTF-8";
inline constexpr const char* not_regular_file = "not a regular file";

}  // namespace syserr
