/*
 * Gives the app one source for the maker's host names, which a build can set through two macros,
 * and for the message shown when the site cannot be reached.
 */
#include "app/online/site.h"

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

}  // namespace site
