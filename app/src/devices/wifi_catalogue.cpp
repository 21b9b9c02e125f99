/*
 * Supplies the model lookups that test_wifi calls, backed by the machine profiles; the catalogue
 * is built on the first call and shared by reference afterwards.
 */
#include "app/devices/device_json.h"
#include "zarvik-plot/profile.h"

namespace wifi {

const Catalogue& builtin_catalogue() {
  static const Catalogue catalogue{
      [](const std::string& id) -> std::optional<ModelQuery> {
        const profile::MachineProfile* p = profile::find_profile(id);
        // A query is offered only when the profile also has the reply prefix needed to parse the
        // answer.
        if (!p || !p->detect.model_query || !p->detect.model_reply) return std::nullopt;
        return ModelQuery{*p->detect.model_query, *p->detect.model_reply};
      },
      [](std::string_view reply, std::string_view prefix) { return profile::parse_model_reply(reply, prefix); },
      [](const std::string& model, const std::string& preferred) -> std::optional<std::string> {
        const profile::MachineProfile* p = profile::resolve_model(model, preferred);
        if (!p) return std::nullopt;
        return p->display_name();
      }};
  return catalogue;
}

}  // namespace wifi
