#pragma once
// The tracing commands' jobs: each runs whole on the blocking pool and
// answers JSON text or the first failure's sentence.
#include <string>

#include "zarvik-core/base/result.h"
#include "zarvik-trace/options.h"

namespace trace {

// TraceOutput as JSON.
kv::Result<std::string> vectorize_job(const std::string& path, const zarvik_trace::TraceOptions& opts);
// true or false.
kv::Result<std::string> transparent_background_job(const std::string& path);
// null, or a ClipOutline as JSON.
kv::Result<std::string> transparent_cutout_job(const std::string& path);
// A ClipOutline as JSON.
kv::Result<std::string> svg_clip_job(const std::string& svg);

std::string path_result_to_json(const zarvik_trace::ClipOutline& outline);

}  // namespace trace
