// Byte chunks through the window's command bridge against kv-invoke: 1 MB and
// 5 MB sent to send_wifi as the page sends them (a Uint8Array, posted as
// bytes) and, with the same bytes, by `kv-invoke send_wifi -`, both to a
// listener on 127.0.0.1. Beside them, the same arguments to a command that
// does not exist on the binary path, as base64 text in a script message and
// as a list of numbers in one (the crossing alone). The window runs under a
// private Xvfb with the probe script bridge_send.js. Reports the medians and
// the ratio; never fails.
#if defined(KV_KORVANTILE_APP_BIN) && defined(KV_INVOKE_BIN) && defined(KV_BRIDGE_SCRIPT)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "loopback.h"
#include "xvfb.h"
#include "zarvik-core/json/json.h"

namespace {

constexpr int kRounds = 5;
const std::vector<std::size_t> kSizes = {std::size_t(1) << 20, std::size_t(5) << 20};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The window's rounds for one size, in milliseconds.
struct BridgeRounds {
  std::vector<double> send, transport, base64, list;
  bool native_base64 = false;
};

std::vector<double> numbers(const json::Value& r, std::string_view key) {
  std::vector<double> out;
  if (const json::Value* list = r.find(key); list && list->is_array())
    for (const json::Value& m : list->as_array()) out.push_back(m.as_double());
  return out;
}

// write_recovery with three 12 MB texts: the whole call and the longest
// main-thread stall, staged in 1 MB parts, posted whole as bytes and as a
// script message's JSON text.
struct RecoveryRounds {
  std::vector<double> staged, staged_stall, posted, posted_stall, message, message_stall;
  double megabytes = 0;
};

RecoveryRounds recovery_rounds(const json::Value& answer) {
  RecoveryRounds out;
  const json::Value* r = answer.find("recovery");
  if (!r || !r->is_object()) return out;
  for (auto [key, ms, stall] : {std::tuple{"staged", &out.staged, &out.staged_stall},
                                std::tuple{"posted", &out.posted, &out.posted_stall},
                                std::tuple{"message", &out.message, &out.message_stall}}) {
    if (const json::Value* list = r->find(key); list && list->is_array()) {
      for (const json::Value& round : list->as_array()) {
        ms->push_back(round.find("ms")->as_double());
        stall->push_back(round.find("longest")->as_double());
      }
    }
  }
  if (const json::Value* size = r->find("size")) out.megabytes = size->as_double() / 1e6;
  return out;
}

RecoveryRounds recovery_figures;

// The rounds for each size, from the window's probe; empty on failure.
std::vector<BridgeRounds> bridge_rounds(const TestDir& dir, std::uint16_t port) {
  Xvfb x(dir);
  if (x.display.empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return {};
  }
  std::string sizes;
  for (std::size_t s : kSizes) sizes += (sizes.empty() ? "" : ",") + std::to_string(s);
  spit(dir / "input.json", R"({"host":"127.0.0.1","port":)" + std::to_string(port) + R"(,"sizes":[)" + sizes +
                               "],\"rounds\":" + std::to_string(kRounds) + "}");
  const std::vector<std::string> env =
      window_env(x, dir, {"KV_PAGE_PROBE=" + dir.path.string(), "KV_PAGE_PROBE_SCRIPT=" KV_BRIDGE_SCRIPT});
  pid_t app = spawn({KV_KORVANTILE_APP_BIN}, dir / "run.log", env, dir.path.string());
  if (wait_exit(app, std::chrono::seconds(1200)) != 0) {
    std::fprintf(stderr, "the window did not finish:\n%s\n", slurp(dir / "run.log").c_str());
    return {};
  }
  auto answer = json::parse(slurp(dir / "probe.json"));
  const json::Value* results = answer && answer->is_object() ? answer->find("results") : nullptr;
  if (!results || !results->is_array()) {
    std::fprintf(stderr, "probe answered %s\n", slurp(dir / "probe.json").c_str());
    return {};
  }
  recovery_figures = recovery_rounds(*answer);
  std::vector<BridgeRounds> out;
  for (const json::Value& r : results->as_array()) {
    const json::Value* native = r.find("toBase64");
    out.push_back({numbers(r, "ms"), numbers(r, "transport"), numbers(r, "base64"), numbers(r, "list"),
                   native && native->is_bool() && native->as_bool()});
  }
  return out;
}

// Milliseconds per round of a whole kv-invoke process sending `size` bytes.
std::vector<double> invoke_rounds(const TestDir& dir, std::size_t size, std::uint16_t port) {
  std::string args = "{\"bytes\":[";
  for (std::size_t i = 0; i < size; ++i) {
    if (i) args += ',';
    args += std::to_string((i * 7) & 0xff);
  }
  args += "],\"host\":\"127.0.0.1\",\"port\":" + std::to_string(port) + "}";
  spit(dir / "args.json", args);
  const std::string cmd = "XDG_CONFIG_HOME='" + (dir / "cfg") + "' " KV_INVOKE_BIN " send_wifi - <'" +
                          (dir / "args.json") + "' >/dev/null";
  std::vector<double> ms;
  for (int round = 0; round < kRounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "kv-invoke send_wifi failed\n");
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return ms;
}

}  // namespace

int main() {
  if (!have_xvfb()) {
    std::fprintf(stderr, "Xvfb is not installed\n");
    return 0;
  }
  TestDir dir;
  Collector peer;
  const auto bridge = bridge_rounds(dir, peer.server.port);
  std::vector<std::vector<double>> invoked;
  for (std::size_t size : kSizes) invoked.push_back(invoke_rounds(dir, size, peer.server.port));

  std::size_t received = 0;
  for (const std::string& r : peer.taken()) received += r.size();
  std::printf("%-8s %12s %14s %8s %16s %16s %16s\n", "chunk", "bridge ms", "kv-invoke ms", "ratio", "bytes only ms",
              "base64 only ms", "list only ms");
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    const BridgeRounds b = i < bridge.size() ? bridge[i] : BridgeRounds{};
    const double send = median(b.send), k = median(invoked[i]);
    std::printf("%-8s %12.1f %14.1f %8.2f %16.1f %16.1f %16.1f\n", (std::to_string(kSizes[i] >> 20) + " MB").c_str(),
                send, k, k > 0 ? send / k : 0, median(b.transport), median(b.base64), median(b.list));
  }
  std::printf("... only: the same bytes to a command that does not exist (the crossing, no sending): posted as\n"
              "bytes, as base64 text in a script message (%s), as a list of numbers in one\n",
              !bridge.empty() && bridge[0].native_base64 ? "Uint8Array.toBase64" : "btoa");
  const RecoveryRounds& r = recovery_figures;
  std::printf("\nwrite_recovery, three texts of %.1f MB in all: staged in 1 MB parts %.1f ms (longest main-thread\n"
              "stall %.1f ms); posted whole as bytes %.1f ms (longest stall %.1f ms); as JSON text in a script\n"
              "message %.1f ms (longest stall %.1f ms)\n",
              r.megabytes, median(r.staged), median(r.staged_stall), median(r.posted), median(r.posted_stall),
              median(r.message), median(r.message_stall));
  std::printf("medians of %d rounds each; the listener received %zu bytes in all\n", kRounds, received);
  return 0;
}
#else
#include <cstdio>
int main() {
  std::fprintf(stderr, "built without the window\n");
  return 0;
}
#endif
