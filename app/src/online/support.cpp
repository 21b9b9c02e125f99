/*
 * Sends a user's support message, with details of the app and the machine, as JSON to the maker's
 * server. send_support_request first has build_payload trim and check the form, so an incomplete
 * one fails without any network use, and then posts it with a 20-second limit. The status of the
 * answer decides the outcome, and a refusal's own error text is passed on when there is one.
 */
#include "app/online/support.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "app/online/http.h"
#include "app/online/site.h"
#include "app/shell/config.h"
#include "zarvik-core/base/unicode.h"

namespace support {
namespace {

std::string trimmed(std::string_view s) { return std::string(unicode::trim(s)); }

}  // namespace

std::string os_version() {
  struct utsname u {};
  if (::uname(&u) != 0) return {};
  std::string text = std::string(u.sysname) + " " + u.release + " " + u.version;
  return trimmed(unicode::decode_lossy(text));
}

std::string device_name() {
  // gethostname need not end a cut-off name with a zero. The last byte is zeroed here and left out
  // of the length passed, so buf stays a proper string.
  char buf[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return "Unknown device";
  std::string name = trimmed(unicode::decode_lossy(buf));
  return name.empty() ? "Unknown device" : name;
}

std::string api_base_url() {
  return site::env_override("KORVANTILE_API_BASE_URL").value_or("https://" + site::www_host());
}

// The kind is compared after trimming and lowering, so " Bug " passes as "bug". The subject may be
// empty, while a name, email or message of blanks alone counts as missing.
kv::Result<SupportPayload> build_payload(const SupportRequest& request, const std::string& app_version) {
  SupportPayload p;
  p.kind = http::ascii_lower(trimmed(request.kind));
  if (p.kind != "bug" && p.kind != "feature" && p.kind != "question")
    return kv::fail("Choose what kind of message this is.");
  p.name = trimmed(request.name);
  p.email = trimmed(request.email);
  p.message = trimmed(request.message);
  if (p.name.empty() || p.email.empty() || p.message.empty())
    return kv::fail("Your name, email and a message are required.");
  p.subject = trimmed(request.subject);
  p.app_version = app_version;
  p.platform = config::platform_target();
  p.arch = config::platform_arch();
  p.os_version = os_version();
  p.device_name = device_name();
  return p;
}

kv::Status send_support_request(const SupportRequest& request, const std::string& app_version) {
  KV_TRY(SupportPayload payload, build_payload(request, app_version));
  http::Request post;
  post.method = "POST";
  post.url = api_base_url() + "/api/support";
  post.timeout = std::chrono::seconds(20);
  post.headers = {{"Content-Type", "application/json"}};
  post.body = json::to_json_compact(payload);
  // A success is not read further.
  post.on_head = [](const http::Response& head) { return head.status < 200 || head.status > 299; };
  http::Exchange e = http::fetch(post);
  if (e.fault == http::Fault::unreachable)
    return kv::fail("Could not reach " + site::maker_domain() + ". Check your internet connection and try again.");
  // The fault is no guide from here on: on_head cuts off a successful answer on purpose, so the
  // status has to tell success from refusal.
  const long status = e.response.status;
  if (status >= 200 && status <= 299) return {};
  // A body cut short or too large counts as empty text.
  const std::string text = e.ok() ? unicode::decode_lossy(e.response.body) : std::string();
  // Text that does not parse as an ErrorResponse leads to the general message below.
  if (auto refusal = json::from_json<ErrorResponse>(text)) return kv::fail(refusal->error);
  return kv::fail("The message could not be sent (" + http::status_text(status) + "). Please try again.");
}

}  // namespace support
