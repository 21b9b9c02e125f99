/*
 * Looks for a newer release and installs it over the running program. build_updater takes the
 * address and key from the configuration, and check asks that address and drops any release that
 * is not newer. install_update then downloads into a temporary file beside the program, verifies
 * the bytes on disk, renames the file into place and restarts. That order matters: until the
 * rename the old program is untouched, and any earlier failure leaves only a temporary file, which
 * its owner removes.
 */
#include "app/online/update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/files/files.h"
#include "app/online/http.h"
#include "app/online/minisign.h"
#include "app/shell/syserr.h"

namespace update {
namespace {

// 1 GiB. It also bounds memory use, since download_verified reads the whole package back into one
// buffer.
constexpr std::uint64_t max_package_bytes = 1ull << 30;

bool is_https(const std::string& url) { return url.starts_with("https://"); }

// The private download beside the installed program, removed unless it was
// moved into place.
struct TempFile {
  std::string path;
  int fd = -1;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// "/opt/app" gives "/opt", "/app" gives "/", and a bare "app" gives ".".
std::string parent_dir(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

kv::Result<std::string> own_executable() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return kv::fail("Could not find the installed program: " + syserr::os_error(errno));
  // readlink adds no closing zero, so the length it returned marks the end.
  return std::string(buf, static_cast<std::size_t>(n));
}

// This process's arguments as it was started (GTK's option parsing does not
// change them there). /proc reports no size, so it is read to its end.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  // The arguments are separated by zero bytes, so empty ones survive as empty strings, and the
  // zero after the last one does not produce an extra entry. An unreadable file gives an empty
  // list.
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(std::move(arg));
  return args;
}

// Marks every descriptor above the standard streams close-on-exec, so the new
// program starts without this one's sockets, pipes and files.
void close_on_exec_above_stdio() {
  // Where the system does not support this call or its flag, the open descriptors are listed from
  // /proc instead.
  if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  std::error_code ec;
  std::vector<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) fds.push_back(std::stoi(name));
  }
  // The listing's own descriptor is in fds too but is closed by now; fcntl fails on it and the
  // result is ignored.
  for (int fd : fds)
    if (fd > 2) (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Splits a version into numbers: "v1.2.3-beta" gives 1, 2, 3, since one leading v and everything
// from the first "-" or "+" are dropped. An empty field, as in "1..2", or any other character
// leaves ok false. At most 18 digits a field are taken, which always fit in 64 bits.
std::vector<std::uint64_t> version_fields(std::string_view v, bool& ok) {
  ok = false;
  if (v.starts_with('v') || v.starts_with('V')) v.remove_prefix(1);
  v = v.substr(0, v.find_first_of("-+"));
  std::vector<std::uint64_t> fields;
  std::uint64_t n = 0;
  std::size_t digits = 0;
  for (std::size_t i = 0; i <= v.size(); ++i) {
    // The loop runs one step past the end so that the last field is stored like the others.
    if (i == v.size() || v[i] == '.') {
      if (digits == 0) return {};
      fields.push_back(n);
      n = 0, digits = 0;
    } else if (v[i] >= '0' && v[i] <= '9' && digits < 18) {
      n = n * 10 + static_cast<std::uint64_t>(v[i] - '0');
      ++digits;
    } else {
      return {};
    }
  }
  ok = true;
  return fields;
}

// Writes each chunk to file.fd as it arrives and then checks the signature over what the file
// holds. total stays empty when the server states no length. A lost progress message does not stop
// the download, and host may be null.
kv::Status download_verified(const Release& release, const minisign::PublicKey& key, const minisign::Signature& sig,
                             host::Host* host, TempFile& file) {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  int write_error = 0;
  http::Request request;
  request.url = release.url;
  request.timeout = std::chrono::hours(1);
  request.max_body = max_package_bytes;
  request.follow_redirects = true;
  request.on_head = [&](const http::Response& head) {
    total = head.content_length();
    return head.status >= 200 && head.status <= 299;
  };
  request.on_chunk = [&](std::string_view chunk) {
    if (int err = files::write_all(file.fd, chunk.data(), chunk.size())) {
      write_error = err;
      return false;
    }
    downloaded += chunk.size();
    if (host) (void)host->emit("update://progress", json::to_json_compact(DownloadProgress{downloaded, total}));
    return true;
  };
  http::Exchange e = http::fetch(request);
  // Tested before the fault, because a failed write also ends the transfer and would otherwise be
  // reported as a download problem.
  if (write_error) return kv::fail("Could not write the update: " + syserr::os_error(write_error));
  if (e.fault == http::Fault::stopped)
    return kv::fail("Download request failed with status: " + http::status_text(e.response.status));
  if (e.fault == http::Fault::too_large) return kv::fail("The update package is too large.");
  if (!e.ok()) return kv::fail("Could not download the update: " + e.error);

  // Verified from the bytes on disk, the ones that will be installed.
  std::vector<std::uint8_t> bytes(downloaded);
  // pread takes explicit offsets, so it does not matter that the file position is at the end after
  // writing. Short reads continue from done, and an early end of file, which sets no errno, is
  // reported as EIO.
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::pread(file.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kv::fail("Could not read the downloaded update: " + syserr::os_error(n < 0 ? errno : EIO));
    done += static_cast<std::size_t>(n);
  }
  return minisign::verify(key, sig, bytes);
}

}  // namespace

// The shorter version is filled up with zeros, so "1.2" equals "1.2.0", and fields compare as
// numbers from the left: 1.10 is newer than 1.9.3. Suffixes do not count, so "1.2.0-rc1" is not
// newer than "1.2.0". No value means one of the two could not be read.
std::optional<bool> is_newer(const std::string& offered, const std::string& current) {
  bool ok_a = false, ok_b = false;
  auto a = version_fields(offered, ok_a), b = version_fields(current, ok_b);
  if (!ok_a || !ok_b) return std::nullopt;
  a.resize(std::max(a.size(), b.size()), 0);
  b.resize(a.size(), 0);
  return a > b;
}

// Replaces this process with program, keeping the arguments it was started with. It returns only
// when execv fails, and the app then goes on running with its descriptors open, since
// close-on-exec takes effect on a successful exec alone.
kv::Status restart(const std::string& program) {
  std::vector<std::string> args = own_arguments();
  if (args.empty()) args.emplace_back();
  args[0] = program;
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change or go away before execv.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  close_on_exec_above_stdio();
  ::execv(program.c_str(), argv.data());
  return kv::fail("The update was installed, but the app could not start again: " + syserr::os_error(errno));
}

// Only the first configured endpoint is used. The key is just carried along as text;
// install_update decodes it, so a malformed key does not stop a plain check.
kv::Result<Updater> build_updater(const config::AppConfig& app) {
  if (app.updater.endpoints.empty()) return kv::fail("No update address is configured.");
  Updater u;
  u.endpoint = config::update_endpoint(app.updater.endpoints.front(), app.version);
  if (!is_https(u.endpoint)) return kv::fail("The update address is not https.");
  u.pubkey = app.updater.pubkey;
  u.current_version = app.version;
  return u;
}

// An empty optional means there is nothing to install: either the server answered 204 or its
// version is not newer than the current one. Any other status than 200, or an unreadable version,
// is an error.
kv::Result<std::optional<Release>> check(const Updater& updater) {
  http::Request request;
  request.url = updater.endpoint;
  request.timeout = std::chrono::seconds(30);
  request.max_body = 1 << 20;
  http::Exchange e = http::fetch(request);
  if (!e.ok()) return kv::fail("Could not fetch a valid release answer from the update address: " + e.error);
  if (e.response.status == 204) return std::optional<Release>();
  if (e.response.status != 200)
    return kv::fail("The update address answered with status: " + http::status_text(e.response.status));
  auto release = json::from_json<Release>(e.response.body);
  if (!release) return kv::fail("Could not read the release answer: " + release.message());
  auto newer = is_newer(release->version, updater.current_version);
  if (!newer) return kv::fail("The release answer has an unreadable version: " + release->version);
  if (!*newer) return std::optional<Release>();
  return std::optional<Release>(std::move(release).value());
}

kv::Result<UpdateInfo> check_for_update(const config::AppConfig& app) {
  KV_TRY(Updater updater, build_updater(app));
  KV_TRY(std::optional<Release> release, check(updater));
  if (!release) return UpdateInfo{false, "", app.version, std::nullopt};
  return UpdateInfo{true, release->version, app.version, release->notes};
}

// Asks the update address again instead of relying on an earlier check_for_update. When nothing
// newer is offered it succeeds without a download or a restart.
kv::Status install_update(const config::AppConfig& app, host::Host* host, const Installation& installation) {
  KV_TRY(Updater updater, build_updater(app));
  KV_TRY(std::optional<Release> release, check(updater));
  if (!release) return {};
  if (!is_https(release->url)) return kv::fail("The update package address is not https.");
  // Key and signature are read before anything is downloaded.
  auto key_file = minisign::base64_decode(updater.pubkey);
  if (!key_file) return kv::fail("The updater's public key is not valid base64.");
  KV_TRY(minisign::PublicKey key,
         minisign::parse_public_key(std::string_view(reinterpret_cast<const char*>(key_file->data()), key_file->size())));
  auto sig_file = minisign::base64_decode(release->signature);
  if (!sig_file) return kv::fail("The update's signature is not valid base64.");
  KV_TRY(minisign::Signature sig,
         minisign::parse_signature(std::string_view(reinterpret_cast<const char*>(sig_file->data()), sig_file->size())));

  // The path is settled before the rename, because afterwards /proc/self/exe no longer gives the
  // plain path of the installed program.
  std::string target = installation.target;
  if (target.empty()) {
    KV_TRY(std::string self, own_executable());
    target = std::move(self);
  }
  const std::string dir = parent_dir(target);
  TempFile file;
  // The same directory means the same file system, which rename needs to swap the file in one
  // step. mkostemp fills in the X's in place, so templ holds the real name only once it has
  // succeeded.
  std::string templ = dir + "/.korvantile-update-XXXXXX";
  file.fd = ::mkostemp(templ.data(), O_CLOEXEC);
  if (file.fd < 0) return kv::fail("Could not write the update: " + syserr::os_error(errno));
  file.path = templ;

  KV_CHECK(download_verified(*release, key, sig, host, file));

  // Only a verified package is made runnable and moved over the old program
  // in one step; an interruption before the rename leaves the old one.
  if (::fchmod(file.fd, 0755) != 0 || ::fsync(file.fd) != 0)
    return kv::fail("Could not install the update: " + syserr::os_error(errno));
  // A program still open for writing cannot be started.
  const int written = file.fd;
  // Cleared before closing so that the destructor cannot close the number a second time, even if
  // close reports an error.
  file.fd = -1;
  if (::close(written) != 0) return kv::fail("Could not install the update: " + syserr::os_error(errno));
  if (::rename(file.path.c_str(), target.c_str()) != 0)
    return kv::fail("Could not install the update: " + syserr::os_error(errno));
  // The name now belongs to no temporary file, so the destructor must not unlink it.
  file.path.clear();
  (void)files::fsync_dir(dir);
  // The front end wrote its recovery snapshot before asking for the update.
  return installation.restart ? installation.restart(target) : restart(target);
}

}  // namespace update
