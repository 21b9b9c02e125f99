#include "app/shell/syserr.h"

#include <cstring>

namespace syserr {

std::string os_error(int code) {
  char buf[256];
  // The GNU strerror_r returns the message, which may not live in buf.
  const char* text = strerror_r(code, buf, sizeof buf);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

}  // namespace syserr
