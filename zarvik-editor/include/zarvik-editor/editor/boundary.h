#pragma once
// Records as they cross the engine boundary: the view and document settings
// with the front end's camelCase fields (the registration marks inside keep
// the project file's keys). The page serialises them with JSON.stringify,
// which writes NaN and Infinity as null, so number fields read null as NaN
// and each setting guards its numbers; any other field of the wrong type
// refuses the whole record with a sentence naming the field.
#include <string>
#include <string_view>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/settings.h"

namespace boundary {

kv::Result<model::ViewSettings> read_view(std::string_view json_text);
std::string write_view(const model::ViewSettings& view);

kv::Result<model::DocSettings> read_settings(std::string_view json_text);
std::string write_settings(const model::DocSettings& settings);

}  // namespace boundary
