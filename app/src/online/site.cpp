#include "app/online/site.h"

#include <cstdlib>

#include "zarvik-core/base/unicode.h"

#ifndef KV_MAKER_DOMAIN
#define KV_MAKER_DOMAIN "korvantile.test"
#endif
#ifndef KV_BLOB_SUFFIX
#define KV_BLOB_SUFFIX ".blob.korvantile.test"
#endif

namespace site {

const std::string& maker_domain() {
  static const std::string domain = KV_MAKER_DOMAIN;
  return domain;
}

std::string www_host() { return "www." + maker_domain(); }

const std::string& blob_suffix() {
  static const std::string suffix = KV_BLOB_SUFFIX;
  return suffix;
}

std::string could_not_reach() { return "Could not reach " + maker_domain() + ". Check your internet connection."; }

std::optional<std::string> env_override(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  std::string_view text(v);
  if (!unicode::is_valid_utf8(text) || unicode::is_blank(text)) return std::nullopt;
  return std::string(text);
}

}  // namespace site
