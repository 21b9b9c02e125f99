#pragma once
#include <string_view>

namespace google_fonts {

// The built-in catalogue's JSON text: an array of WebFont records in the
// service's popularity order.
std::string_view bundled_catalog_text();

}  // namespace google_fonts
