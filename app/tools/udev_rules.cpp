// Writes the udev rules of the built-in machine catalogue to the file named
// on the command line; run by the build, so the rules follow the profiles.
#include <cstdio>
#include <fstream>

#include "app/devices/udev.h"
#include "app/shell/config.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kv-udev-rules OUTPUT\n");
    return 2;
  }
  // A profile that fails its checks drops out of the catalogue quietly; here
  // that would drop its cutters from the rules, so it stops the build.
  if (profile::machine_catalog().size() != profile::builtin_texts().size()) {
    std::fprintf(stderr, "kv-udev-rules: %zu of %zu built-in profiles are valid\n", profile::machine_catalog().size(),
                 profile::builtin_texts().size());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << udev::rules_text(profile::machine_catalog(), config::identity::product_name);
  out.close();
  if (!out) {
    std::fprintf(stderr, "kv-udev-rules: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
