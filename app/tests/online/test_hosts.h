#pragma once
// The host names the online tests route to their local server: the maker's
// hosts of this build, one blob host, the test update host, a stranger and
// the web-font hosts.
#include <string>
#include <vector>

#include "app/fonts/google_fonts.h"
#include "app/online/site.h"

namespace online_test {

inline std::string site_host() { return site::www_host(); }
inline std::string blob_host() { return "media" + site::blob_suffix(); }
inline std::string update_host() { return "updates.korvantile.test"; }
inline std::string stranger_host() { return "elsewhere.test"; }

inline const std::vector<std::string>& hosts() {
  static const std::vector<std::string> all = {site::www_host(), site::maker_domain(), blob_host(), update_host(),
                                               stranger_host(),
                                               google_fonts::catalog_host, google_fonts::file_host,
                                               google_fonts::second_file_host};
  return all;
}

}  // namespace online_test
