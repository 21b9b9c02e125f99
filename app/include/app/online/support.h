#pragma once
// Support requests: the form's five fields checked and trimmed, the
// machine's facts added, and one JSON POST to the maker's web API.
#include <string>

#include "zarvik-core/base/result.h"
#include "zarvik-core/json/json.h"

namespace support {

struct SupportRequest {
  std::string kind;
  std::string name;
  std::string email;
  std::string subject;
  std::string message;
};

// The body sent to "/api/support".
struct SupportPayload {
  std::string kind;
  std::string name;
  std::string email;
  std::string subject;
  std::string message;
  std::string app_version;
  std::string platform = "linux";
  std::string os_version;
  std::string arch;
  std::string device_name;
};

// The web API's explanation of a refusal.
struct ErrorResponse {
  std::string error;
};

// uname(2): system name, release and version, trimmed; "" when it fails.
std::string os_version();
// gethostname(2), trimmed; "Unknown device" when it fails or is blank.
std::string device_name();
// KORVANTILE_API_BASE_URL as it stands when valid UTF-8 and not blank, else
// the https origin of the maker's www host.
std::string api_base_url();

// The checked payload (facts gathered only after the form passed).
kv::Result<SupportPayload> build_payload(const SupportRequest& request, const std::string& app_version);
kv::Status send_support_request(const SupportRequest& request, const std::string& app_version);

}  // namespace support

template <>
struct json::Codec<support::SupportRequest> : json::Record<support::SupportRequest> {
  static constexpr std::string_view name = "SupportRequest";
  static constexpr json::Field fields[] = {
      json::field<&support::SupportRequest::kind>("kind", json::required),
      json::field<&support::SupportRequest::name>("name", json::required),
      json::field<&support::SupportRequest::email>("email", json::required),
      json::field<&support::SupportRequest::subject>("subject", json::required),
      json::field<&support::SupportRequest::message>("message", json::required)};
};

template <>
struct json::Codec<support::SupportPayload> : json::Record<support::SupportPayload> {
  static constexpr std::string_view name = "SupportPayload";
  static constexpr json::Field fields[] = {
      json::field<&support::SupportPayload::kind>("kind"),
      json::field<&support::SupportPayload::name>("name"),
      json::field<&support::SupportPayload::email>("email"),
      json::field<&support::SupportPayload::subject>("subject"),
      json::field<&support::SupportPayload::message>("message"),
      json::field<&support::SupportPayload::app_version>("appVersion"),
      json::field<&support::SupportPayload::platform>("platform"),
      json::field<&support::SupportPayload::os_version>("osVersion"),
      json::field<&support::SupportPayload::arch>("arch"),
      json::field<&support::SupportPayload::device_name>("deviceName")};
};

template <>
struct json::Codec<support::ErrorResponse> : json::Record<support::ErrorResponse> {
  static constexpr std::string_view name = "ErrorResponse";
  static constexpr json::Field fields[] = {json::field<&support::ErrorResponse::error>("error", json::required)};
};
