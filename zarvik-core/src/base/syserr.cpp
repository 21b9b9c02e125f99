#include "zarvik-core/base/syserr.h"

#include <cstring>

namespace syserr {
namespace {

// glibc's strerror_r returns the text (which may not live in buf); the XSI
// form of emscripten's libc returns a status and fills buf.
[[maybe_unused]] const char* pick(const char* text, const char*) { return text; }
[[maybe_unused]] const char* pick(int status, const char* buf) { return status == 0 ? buf : "Unknown error"; }

}  // namespace

std::string os_error(int code) {
  char buf[256] = {};
  const char* text = pick(strerror_r(code, buf, sizeof buf), buf);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

}  // namespace syserr
