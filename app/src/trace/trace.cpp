/*
 * Turns picture files and SVG text into JSON text: a full trace, a plain true or false on
 * transparency, or a clip outline. Each job ends at its first failure and returns that error
 * instead of JSON.
 */
#include "app/trace/trace.h"

#include "zarvik-trace/image.h"
#include "zarvik-trace/trace.h"

namespace trace {

std::string path_result_to_json(const zarvik_trace::ClipOutline& outline) { return json::to_json_compact(outline); }

kv::Result<std::string> vectorize_job(const std::string& path, const zarvik_trace::TraceOptions& opts) {
  KV_TRY(auto out, zarvik_trace::trace_file(path, opts));
  return json::to_json_compact(out);
}

kv::Result<std::string> transparent_background_job(const std::string& path) {
  KV_TRY(auto bytes, image::read_file(path));
  KV_TRY(bool transparent, zarvik_trace::has_transparent_background(bytes));
  return std::string(transparent ? "true" : "false");
}

kv::Result<std::string> transparent_cutout_job(const std::string& path) {
  // Read once; the test and the trace each decode the same bytes.
  KV_TRY(auto bytes, image::read_file(path));
  KV_TRY(bool transparent, zarvik_trace::has_transparent_background(bytes));
  // An opaque picture is a success whose JSON is null, so the caller can tell "nothing to cut out"
  // from a file that could not be read.
  if (!transparent) return std::string("null");
  KV_TRY(auto outline, zarvik_trace::cutout_outline(bytes, zarvik_trace::cutout_options()));
  return path_result_to_json(outline);
}

kv::Result<std::string> svg_clip_job(const std::string& svg) {
  KV_TRY(auto outline, zarvik_trace::svg_outline(svg));
  return path_result_to_json(outline);
}

}  // namespace trace
