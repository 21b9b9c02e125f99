/*
 * Drives the network sender and the connection probe against listeners on the loopback address,
 * with a peer thread playing the cutter. The main thread makes the blocking call, joins the peer
 * and only then compares what it received, since both use plain vectors and strings without a
 * lock. Probes get their knowledge of models from a small catalogue of lambdas, except in one
 * later test that takes the built-in catalogue. The JSON form of probe results and send reports is
 * checked at the end.
 */
#include "app/devices/wifi.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "loopback.h"

namespace {

using namespace std::chrono_literals;

wifi::Catalogue fake_catalogue() {
  wifi::Catalogue c;
  c.model_query = [](const std::string& id) -> std::optional<wifi::ModelQuery> {
    // The bytes to send and the prefix to look for in the reply. Any other profile id gives
    // nullopt, so nothing is asked.
    if (id == "skycut-c") return wifi::ModelQuery{"ESC@?\r\n", "MODE="};
    return std::nullopt;
  };
  c.parse_model_reply = [](std::string_view reply, std::string_view prefix) -> std::optional<std::string> {
    // The prefix may stand anywhere in the reply, and the model runs up to the next semicolon:
    // "MODE=C16_C24;" gives "C16_C24". Without a semicolon find returns npos and the whole rest is
    // taken.
    auto at = reply.find(prefix);
    if (at == std::string_view::npos) return std::nullopt;
    auto rest = reply.substr(at + prefix.size());
    return std::string(rest.substr(0, rest.find(';')));
  };
  c.recognise = [](const std::string& model, const std::string&) -> std::optional<std::string> {
    if (model == "C16_C24") return "Skycut C series";
    return std::nullopt;
  };
  return c;
}

TEST(Wifi, SendsEveryByteThenEndsTheStream) {
  // The small job fits into the socket buffers in one go. The 8 MiB one is likely to fill them, so
  // the sender has to continue after partial writes.
  for (std::size_t size : {std::size_t(1234), std::size_t(8) << 20}) {
    Listener server;
    std::vector<std::uint8_t> job(size);
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, zero and
    // line ends included.
    for (std::size_t i = 0; i < size; ++i) job[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> got;
    std::thread peer([&] {
      int conn = accept(server.fd, nullptr, nullptr);
      got = read_to_end(conn, size > 100000 ? 1ms : 0ms);
      close(conn);
    });
    // The blanks around the address are deliberate: they must be trimmed before it is used.
    auto sent = wifi::send_wifi(job, " 127.0.0.1 ", server.port);
    peer.join();
    ASSERT_TRUE(sent.ok()) << sent.message();
    EXPECT_EQ(*sent, size);
    EXPECT_EQ(got, job);
  }
}

TEST(Wifi, PeerThatTalksBackStillGetsTheWholeJob) {
  // A peer that writes while we send must not make our close reset the
  // connection before it has read the tail.
  Listener server;
  std::vector<std::uint8_t> job(2 << 20, 0x55);
  std::vector<std::uint8_t> got;
  std::thread peer([&] {
    int conn = accept(server.fd, nullptr, nullptr);
    const char status[] = "BUSY\n";
    send(conn, status, sizeof status - 1, 0);
    // During the pause the sender can fill the buffers and may finish writing, with the status
    // still unread on its side. Closing a socket that holds unread data sends a reset, which could
    // throw away the part of the job not yet read here.
    std::this_thread::sleep_for(100ms);
    got = read_to_end(conn);
    close(conn);
  });
  auto sent = wifi::send_wifi(job, "127.0.0.1", server.port);
  peer.join();
  ASSERT_TRUE(sent.ok()) << sent.message();
  // All bytes are alike, so the count alone shows whether the tail arrived.
  EXPECT_EQ(got.size(), job.size());
}

TEST(Wifi, ConnectionSentences) {
  int port;
  {
    Listener closed;
    // Leaving the block destroys the listener, which gives a port number that was free to use a
    // moment ago and that nothing serves now.
    port = closed.port;
  }
  std::string addr = "127.0.0.1:" + std::to_string(port);
  const std::uint8_t one[] = {1};
  EXPECT_EQ(wifi::send_wifi(one, "127.0.0.1", port).message(),
            addr + " refused the connection. The address is reachable but nothing is listening on port " +
                std::to_string(port) + ". Check the port the cutter uses.");
  EXPECT_EQ(wifi::send_wifi(one, " \t ", port).message(), "Enter the cutter's IP address.");
  // The empty job is turned down before any connection is tried.
  EXPECT_EQ(wifi::send_wifi({}, "10.255.255.1", 9100).message(), "Nothing to send.");
  // Only the start is compared, because the resolver's own reason follows and may differ between
  // systems.
  auto bad = wifi::send_wifi(one, "no such host.invalid", 9100);
  EXPECT_EQ(bad.message().rfind("'no such host.invalid' is not an address this machine can reach: ", 0), 0u)
      << bad.message();
}

TEST(Wifi, FullBacklogGivesNoAnswer) {
  Listener server(0);
  // Fill the accept queue so further handshakes go unanswered.
  std::vector<int> fillers;
  wifi::Timeouts quick;
  quick.connect = 300ms;
  // With a backlog of 0 Linux still completes one connection, so a single filler could be too few;
  // four leave a margin.
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so connect returns at once even for a filler whose handshake gets no answer.
    // The results are not needed.
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.port);
    ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(s);
  }
  // Lets the fillers take their places before the real attempt.
  std::this_thread::sleep_for(50ms);
  const std::uint8_t one[] = {1};
  auto r = wifi::send_wifi(one, "127.0.0.1", server.port, quick);
  EXPECT_EQ(r.message(), "No answer from 127.0.0.1:" + std::to_string(server.port) +
                             ". Check the cutter is on, on Wi-Fi, and that this computer is on the same network.");
  // Closed only after the attempt, as they are what keeps the queue full.
  for (int s : fillers) close(s);
}

TEST(Wifi, ProbeAsksForTheModelOnlyWhenTheProfileCan) {
  struct Row {
    std::optional<std::string> profile;
    std::optional<std::string> model, recognised;
    bool expects_query;
  };
  // A profile with a query, no profile at all, and a profile for which the catalogue has no query.
  // In the last two the probe still succeeds, with the address alone.
  const Row rows[] = {
      {"skycut-c", "C16_C24", "Skycut C series", true},
      {std::nullopt, std::nullopt, std::nullopt, false},
      {"generic-hpgl", std::nullopt, std::nullopt, false},
  };
  for (const auto& row : rows) {
    Listener server;
    std::string received;
    std::thread peer([&] {
      int conn = accept(server.fd, nullptr, nullptr);
      pollfd p{conn, POLLIN, 0};
      // When no query comes, either the 500 ms run out or the probe closes first and recv returns
      // 0. Both leave received empty.
      if (poll(&p, 1, 500) > 0) {
        char buf[64];
        ssize_t n = recv(conn, buf, sizeof buf, 0);
        if (n > 0) {
          received.assign(buf, n);
          const char reply[] = "MODE=C16_C24;";
          send(conn, reply, sizeof reply - 1, 0);
        }
      }
      read_to_end(conn);
      close(conn);
    });
    auto probe = wifi::test_wifi("127.0.0.1", server.port, row.profile, fake_catalogue());
    peer.join();
    ASSERT_TRUE(probe.ok()) << probe.message();
    EXPECT_EQ(probe->addr, "127.0.0.1:" + std::to_string(server.port));
    EXPECT_EQ(probe->model, row.model);
    EXPECT_EQ(probe->recognised_as, row.recognised);
    EXPECT_EQ(received, row.expects_query ? "ESC@?\r\n" : "");
  }
}

TEST(Wifi, SilentMachineGivesNoModel) {
  Listener server;
  std::thread peer([&] {
    int conn = accept(server.fd, nullptr, nullptr);
    read_to_end(conn);
    close(conn);
  });
  wifi::Timeouts quick;
  // The peer takes the query but does not reply. After 200 ms the probe gives up on the model, yet
  // it counts as a success because the connection worked.
  quick.model_read = 200ms;
  auto probe = wifi::test_wifi("127.0.0.1", server.port, std::string("skycut-c"), fake_catalogue(), quick);
  peer.join();
  ASSERT_TRUE(probe.ok()) << probe.message();
  EXPECT_FALSE(probe->model);
  EXPECT_FALSE(probe->recognised_as);
}

}  // namespace

#include "app/devices/device_json.h"

namespace {

TEST(Wifi, BuiltinCatalogueRecognisesTheModel) {
  Listener server;
  std::thread peer([&] {
    int conn = accept(server.fd, nullptr, nullptr);
    char buf[64];
    if (recv(conn, buf, sizeof buf, 0) > 0) {
      const char reply[] = "MODE=C16_C24;";
      send(conn, reply, sizeof reply - 1, 0);
    }
    read_to_end(conn);
    close(conn);
  });
  // With the built-in catalogue the query, the reply parsing and the recognition are the program's
  // own, so this covers them together.
  auto probe = wifi::test_wifi("127.0.0.1", server.port, std::string("skycut-c"), wifi::builtin_catalogue());
  peer.join();
  ASSERT_TRUE(probe.ok()) << probe.message();
  EXPECT_EQ(json::to_json_compact(*probe), "{\"addr\":\"127.0.0.1:" + std::to_string(server.port) +
                                               "\",\"model\":\"C16_C24\",\"recognised_as\":\"Skycut C series\"}");
  // Missing values are written as null and their keys stay. The brackets around an IPv6 address
  // are kept as they are.
  wifi::WifiProbe none{"[::1]:9", std::nullopt, std::nullopt};
  EXPECT_EQ(json::to_json_compact(none), "{\"addr\":\"[::1]:9\",\"model\":null,\"recognised_as\":null}");
}

TEST(DeviceJson, SendReportKeysInOrder) {
  cutter::SendReport r{1500, 0, 0, "usbprint", "usbprint", 12};
  EXPECT_EQ(json::to_json_compact(r),
            "{\"bytes\":1500,\"interface\":0,\"endpoint\":0,\"kind\":\"usbprint\",\"route\":\"usbprint\",\"elapsed_ms\":12}");
}

}  // namespace
