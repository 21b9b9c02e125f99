#pragma once
// What a window test needs to check a cut the page sent: the job record the
// Plotter dialog builds for a stored machine entry, and kv-invoke to ask the
// native side for the same job.
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "testdir.h"
#include "zarvik-core/json/json.h"

namespace window_job {

using json::Value;

inline const Value* member(const Value& v, std::string_view key) { return v.is_object() ? v.find(key) : nullptr; }

inline void put(Value& object, std::string_view key, Value value) {
  for (json::Member& m : object.as_object()) {
    if (m.key == key) {
      m.value = std::move(value);
      return;
    }
  }
  object.as_object().push_back(json::Member{std::string(key), std::move(value)});
}

// What the page's record cleaner does before a record goes native: nulls
// dropped at every depth, the integer fields whole.
inline Value native_record(const Value& v, std::string_view key = {}) {
  if (v.is_object()) {
    Value out = Value::Object{};
    for (const json::Member& m : v.as_object())
      if (!m.value.is_null()) out.as_object().push_back(json::Member{m.key, native_record(m.value, m.key)});
    return out;
  }
  if (v.is_array()) {
    Value out = Value::Array{};
    for (const Value& e : v.as_array())
      if (!e.is_null()) out.as_array().push_back(native_record(e));
    return out;
  }
  const bool integer = key == "passes" || key == "cut_head" || key == "draw_head";
  if (integer && v.type() == Value::Type::Float) return Value(static_cast<std::int64_t>(std::llround(v.as_double())));
  return v;
}

// The job record the Plotter dialog builds for a stored machine entry: the
// scale per page pixel, the marks off on an HPGL machine without a camera,
// no pen offsets without tool-change prompts.
inline Value job_options(const Value& entry, const Value& catalogue_entry, const Value& stored_marks) {
  Value options = *member(entry, "options");
  const Value* units = member(options, "units");
  const bool inch = units && units->is_string() && (units->as_string() == "inch" || units->as_string() == "in" ||
                                                    units->as_string() == "inches");
  const Value* scale = member(options, "scale");
  put(options, "scale", (scale && scale->is_number() ? scale->as_double() : 1.0) / (inch ? 96.0 : 96.0 / 25.4));
  Value marks = stored_marks.is_object() ? stored_marks : Value(Value::Object{});
  const Value* language = member(catalogue_entry, "language_kind");
  const Value* caps = member(catalogue_entry, "capabilities");
  const Value* pnc = caps ? member(*caps, "print_and_cut") : nullptr;
  const bool hpgl = !(language && language->is_string() && language->as_string() == "gcode");
  if (hpgl && (!pnc || pnc->is_null())) put(marks, "enabled", false);
  put(options, "reg_marks", std::move(marks));
  const Value* prompt = member(options, "prompt_tool_change");
  put(options, "prompt_tool_change", prompt && prompt->is_bool() && prompt->as_bool());
  put(options, "tool_offsets", Value::Array{});
  return native_record(options);
}

// One command through kv-invoke, its arguments on standard input.
inline kv::Result<Value> invoke(const TestDir& dir, const std::string& name, const std::string& args) {
  spit(dir / "args.json", args);
  const std::string cmd = "XDG_CONFIG_HOME=" + shell_quote(dir / "invoke-cfg") + " " + KV_INVOKE_BIN + " " + name +
                          " - <" + shell_quote(dir / "args.json") + " >" + shell_quote(dir / "answer.json") + " 2>" +
                          shell_quote(dir / "answer.err");
  if (std::system(cmd.c_str()) != 0) return kv::fail(name + ": " + slurp(dir / "answer.err"));
  return json::parse(slurp(dir / "answer.json"));
}


// The chunks kv-invoke generate_job answers for a project's text, with the
// options built from the stored machine entry and registration marks.
inline kv::Result<std::vector<std::string>> job_chunks(const TestDir& dir, const std::string& doc_json,
                                                       const Value& entry, const Value& stored_marks) {
  auto catalogue = invoke(dir, "machine_catalog", "{}");
  if (!catalogue) return kv::fail(catalogue.message());
  const Value* profile = member(entry, "profileId");
  const Value* found = nullptr;
  for (const Value& c : catalogue->as_array())
    if (const Value* id = member(c, "id"); id && profile && id->is_string() && profile->is_string() &&
                                           id->as_string() == profile->as_string())
      found = &c;
  if (!found) return kv::fail("the machine entry's profile is not in the catalogue");
  Value args = Value::Object{};
  put(args, "docJson", doc_json);
  put(args, "options", job_options(entry, *found, stored_marks));
  put(args, "only", nullptr);
  auto job = invoke(dir, "generate_job", json::to_json_compact(args));
  if (!job) return kv::fail(job.message());
  std::vector<std::string> chunks;
  const Value* list = member(*job, "chunks");
  if (!list || !list->is_array()) return kv::fail("generate_job answered no chunks");
  for (const Value& c : list->as_array()) {
    const Value* text = member(c, "text");
    if (!text || !text->is_string()) return kv::fail("a chunk without text");
    chunks.push_back(text->as_string());
  }
  return chunks;
}

}  // namespace window_job
