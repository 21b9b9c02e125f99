#pragma once
// Child processes for the window tests: spawning with an output file and
// extra environment, bounded waits, and a private Xvfb display.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testdir.h"

inline bool have_xvfb() { return ::access("/usr/bin/Xvfb", X_OK) == 0; }

inline pid_t spawn(const std::vector<std::string>& argv, const std::string& out_file, const std::vector<std::string>& env,
                   const std::string& cwd) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(127);
    int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits (bounded, so a broken build cannot hang ctest) for a text in a file.
inline bool wait_for(const std::string& file, const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (slurp(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The page's numbered requests in the app's log, "<tag> <n> <words...>": the
// words of request n once the app has written its whole line, else none yet.
inline std::optional<std::string> logged_request(const std::string& log, const std::string& tag, int n) {
  const std::string out = slurp(log);
  const std::string head = tag + " " + std::to_string(n) + " ";
  const std::size_t at = out.find(head);
  const std::size_t eol = at == std::string::npos ? at : out.find('\n', at);
  if (eol == std::string::npos) return std::nullopt;
  return out.substr(at + head.size(), eol - at - head.size());
}

// Carries out the page's numbered requests from the app's log in order, each
// through carry_out (false: it could not be done), until the app ends (true,
// with its exit code) or the limit passes (false, with the reason in why).
template <class CarryOut>
bool serve_requests(pid_t app, const std::string& log, const std::string& tag, std::chrono::seconds limit,
                    std::string& why, std::optional<int>& exit_code, CarryOut carry_out) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (int next = 1; std::chrono::steady_clock::now() < end;) {
    int status = 0;
    if (::waitpid(app, &status, WNOHANG) == app) {
      exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return true;
    }
    const std::optional<std::string> words = logged_request(log, tag, next);
    if (!words) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (!carry_out(*words)) {
      why = "request " + std::to_string(next) + " (" + *words + ") could not be carried out";
      return false;
    }
    ++next;
  }
  why = "the application did not finish in time";
  return false;
}

inline std::optional<int> wait_exit(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(30)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return std::nullopt;
}

// Xvfb picks a free display itself and reports it once it accepts clients.
// `screen` is its one screen's size and depth, as Xvfb's -screen takes it.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  explicit Xvfb(const TestDir& dir, const std::string& screen = "1920x1080x24") {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                 "tcp"},
                dir / "xvfb.log", {}, "");
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 60000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~Xvfb() {
    if (pid > 0) ::kill(pid, SIGTERM), ::waitpid(pid, nullptr, 0);
  }
};

// The window's environment on that display: XDG folders of its own inside the
// test folder and no accessibility bus, with `extra` on top.
inline std::vector<std::string> window_env(const Xvfb& x, const TestDir& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> env = {"DISPLAY=" + x.display, "XDG_CONFIG_HOME=" + (dir / "cfg"),
                                  "XDG_DATA_HOME=" + (dir / "data"), "XDG_CACHE_HOME=" + (dir / "cache"),
                                  "NO_AT_BRIDGE=1"};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}
