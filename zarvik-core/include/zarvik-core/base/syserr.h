#pragma once
// The system's own text for a failure: strerror's message followed by
// " (os error N)", as every file sentence of the application shows it.
#include <string>

namespace syserr {

std::string os_error(int code);

}  // namespace syserr
