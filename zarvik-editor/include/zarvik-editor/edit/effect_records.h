#pragma once
// Effect records as they cross the engine boundary: camelCase keys, colours
// as text, absent fields left out when written and taking the defaults when
// read. A null number (JSON.stringify's NaN) keeps the default; a field of
// the wrong type refuses the record with a sentence naming the field.
#include <string>
#include <string_view>

#include "zarvik-core/base/result.h"
#include "zarvik-core/model/object.h"
#include "zarvik-editor/edit/styles.h"

namespace edit {

kv::Result<model::ShadowMeta> read_shadow(std::string_view text);
std::string write_shadow(const model::ShadowMeta& shadow);
kv::Result<model::HatchMeta> read_hatch(std::string_view text);
std::string write_hatch(const model::HatchMeta& hatch);
kv::Result<model::ExtrudeMeta> read_extrude(std::string_view text);
std::string write_extrude(const model::ExtrudeMeta& extrude);
std::string write_plot(const model::ObjectPlot& plot);
std::string write_profile(const model::StrokeProfile& profile);
std::string write_profile_hit(const ProfileHit& hit);
std::string write_arrow(const model::primitive::Arrow& arrow);

}  // namespace edit
