#pragma once
// A scripted HTTPS server for the online tests: Python's http.server with
// ssl on 127.0.0.1 and a free port, with a CA and one certificate made by
// openssl for this test run. Each test starts its own server; the
// destructor stops it by pid. The HTTP client is routed to it through its
// test routing (named hosts only, this CA only).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/online/http.h"
#include "testdir.h"
#include "zarvik-core/json/json.h"

namespace online_test {

// The CA and the server certificate, made once per test process for the
// given host names.
struct Certificates {
  std::string ca_cert, cert, key;
};

inline const Certificates& certificates(const std::vector<std::string>& hosts) {
  static TestDir dir;
  static Certificates made = [&] {
    Certificates c{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
    std::string san;
    for (const std::string& h : hosts) san += (san.empty() ? "DNS:" : ",DNS:") + h;
    std::string d = dir.path.string();
    std::string script =
        "cd '" + d + "' && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
        "-subj '/CN=Korvantile Test CA' -keyout ca.key -out ca.pem "
        "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign >/dev/null 2>&1 && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj '/CN=" + hosts.front() + "' "
        "-keyout server.key -out server.csr >/dev/null 2>&1 && "
        "printf 'subjectAltName=" + san + "\\nbasicConstraints=CA:FALSE\\nextendedKeyUsage=serverAuth\\n' > ext.cnf && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
        "-extfile ext.cnf -out server.pem >/dev/null 2>&1";
    if (std::system(script.c_str()) != 0) c = {};
    return c;
  }();
  return made;
}

// One recorded request.
struct Seen {
  std::string method, path, body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string header(std::string_view name) const {
    for (const auto& [k, v] : headers)
      if (k.size() == name.size() &&
          std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return v;
    return {};
  }
};

class HttpsServer {
 public:
  explicit HttpsServer(std::vector<std::string> hosts) : hosts_(std::move(hosts)) {
    const Certificates& c = certificates(hosts_);
    if (c.cert.empty()) return;
    spit(dir_ / "routes.json", "{}");
    spit(dir_ / "log.jsonl", "");
    const std::string port_file = dir_ / "port";
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string script = std::string(KV_FIXTURES) + "/online/https_server.py";
      const std::string routes = dir_ / "routes.json", log = dir_ / "log.jsonl";
      ::execlp("python3", "python3", script.c_str(), "--cert", c.cert.c_str(), "--key", c.key.c_str(), "--routes",
               routes.c_str(), "--log", log.c_str(), "--port-file", port_file.c_str(), nullptr);
      ::_exit(127);
    }
    // Python with ssl can take seconds to start on a loaded machine.
    for (int i = 0; i < 1200 && port_ == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::string text = slurp(port_file);
      if (!text.empty()) port_ = std::atoi(text.c_str());
    }
    if (port_) http::set_test_routing({hosts_, port_, c.ca_cert});
  }
  ~HttpsServer() {
    http::set_test_routing({});
    stop();
  }
  // Ends the server but keeps the routing: connections are then refused.
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  bool running() const { return port_ != 0; }
  int port() const { return port_; }

  // Replaces the whole script: a JSON object of routes (see https_server.py).
  void routes(const std::string& json_text) { spit(dir_ / "routes.json", json_text); }

  std::vector<Seen> requests() const {
    std::vector<Seen> out;
    std::string text = slurp(dir_ / "log.jsonl");
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      auto v = json::parse(std::string_view(text).substr(at, end - at));
      at = end + 1;
      if (!v || !v->is_object()) continue;
      Seen s;
      const json::Value& o = *v;
      s.method = o.find("method")->as_string();
      s.path = o.find("path")->as_string();
      const std::string& hex = o.find("body_hex")->as_string();
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) s.body.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      for (const json::Value& pair : o.find("headers")->as_array())
        s.headers.emplace_back(pair.as_array()[0].as_string(), pair.as_array()[1].as_string());
      out.push_back(std::move(s));
    }
    return out;
  }
  void forget_requests() { spit(dir_ / "log.jsonl", ""); }

  std::string file(const std::string& name) const { return dir_ / name; }

 private:
  std::vector<std::string> hosts_;
  TestDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace online_test
