#pragma once
// The maker's web presence, fixed when the program is built: its domain (the
// www host is "www." + domain) and the suffix of the public blob-storage
// hosts that may serve library artwork.
#include <string>

namespace site {

const std::string& maker_domain();
std::string www_host();
// Begins with a dot.
const std::string& blob_suffix();

// "Could not reach <domain>. Check your internet connection."; always the
// built-in domain, also when an address was overridden.
std::string could_not_reach();

}  // namespace site
