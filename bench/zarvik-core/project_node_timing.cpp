// The project benchmark for the engine build, run by hand under node
// (Google Benchmark is not built for WebAssembly):
//   node --no-experimental-fetch build/wasm/zarvik-core/project_node_timing.js
#include <cstdio>

#include "big_project.h"
#include "../common/node_timing.h"

int main() {
  const std::string text = big_project().to_json_pretty().value();
  const double mb = static_cast<double>(text.size()) / 1e6;
  model::Project project;
  double read = best_ms(3, [&] { project = model::Project::from_json(text).value(); });
  std::size_t written = 0;
  double write = best_ms(3, [&] { written = project.to_json_pretty().value().size(); });
  std::printf("text %.1f MB\nfrom_json+normalize %.1f MB/s\nto_json_pretty %.1f MB/s\n", mb, mb / (read / 1000),
              static_cast<double>(written) / 1e6 / (write / 1000));
  return 0;
}
