/*
 * Reads plot and mark options from JSON, passing on the reader's errors.
 */
#include "zarvik-plot/options_json.h"

namespace zarvik_plot {

kv::Result<PlotOptions> read_plot_options(const json::Value* value) {
  if (!value || value->is_null()) return PlotOptions::defaults();
  return json::from_value<PlotOptions>(*value);
}

kv::Result<RegMarkOptions> read_reg_mark_options(const json::Value& value) {
  return json::from_value<RegMarkOptions>(value);
}

// Absent and null both give an empty optional, which is a success; a value that is present but
// cannot be read is an error.
kv::Result<std::optional<RegMarkOptions>> read_optional_reg_mark_options(const json::Value* value) {
  if (!value || value->is_null()) return std::optional<RegMarkOptions>{};
  KV_TRY(RegMarkOptions marks, read_reg_mark_options(*value));
  return std::optional<RegMarkOptions>{std::move(marks)};
}

}  // namespace zarvik_plot
