// Printing a page the front end rendered (lands with the image decoder).
#include "app/print/print.h"

namespace print {
kv::Status print_image(const PrintRequest&) { return kv::fail("Printing a page is not available yet."); }
}  // namespace print
