// Hostile files through the native readers, each imported into an editor in
// a child process of its own (so its peak resident size is its own, and a
// file that never ends or aborts only ends the child): the time of the
// import and the project text, the child's processor time, its peak
// resident size and the answer. The child's address space is capped at
// 4 GiB so a runaway file cannot take the machine with it.
//   build/bench/hostile_imports_bench FILE_OR_FOLDER...
// The kind follows the extension, or a name starting pdf-, eps- or ai-. A
// project (.kv) is opened instead, and its first render items are timed on
// their own, as the page asks for them right after opening it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zarvik-core/model/project.h"
#include "zarvik-editor/editor/editor.h"
#include "zarvik-editor/io/import_load.h"
#include "zarvik-editor/io/svg_entry.h"
#include "zarvik-editor/render/render_items.h"

namespace {

namespace fs = std::filesystem;

std::string kind_of(const fs::path& p) {
  std::string name = p.filename().string(), ext = p.extension().string();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".dxf") return "dxf";
  if (ext == ".pdf" || name.rfind("pdf-", 0) == 0) return "pdf";
  if (ext == ".ai" || name.rfind("ai-", 0) == 0) return "ai";
  if (ext == ".eps" || name.rfind("eps-", 0) == 0) return "eps";
  if (ext == ".svg") return "svg";
  if (ext == ".kv") return "kv";
  return "";
}

// In the child: opens the project, draws it once and writes the times to `fd`.
[[noreturn]] void open_one(const std::string& bytes, int fd) {
  editor::Editor ed(100, 100);
  const auto start = std::chrono::steady_clock::now();
  const kv::Status s = ed.load_json(bytes);
  const auto loaded = std::chrono::steady_clock::now();
  const std::size_t items = s.ok() ? render_items::render_items_json(ed).size() : 0;
  const auto drawn = std::chrono::steady_clock::now();
  using ms = std::chrono::duration<double, std::milli>;
  char line[1024];
  int n = s.ok() ? std::snprintf(line, sizeof line, "open %.1f ms, renderItems %.0f ms (%zu bytes)",
                                 ms(loaded - start).count(), ms(drawn - loaded).count(), items)
                 : std::snprintf(line, sizeof line, "refused: %s", s.message().c_str());
  if (n > 0) (void)!write(fd, line, static_cast<std::size_t>(std::min(n, 1023)));
  _exit(0);
}

// In the child: imports and writes "ms layers answer" to `fd`.
[[noreturn]] void import_one(const fs::path& file, const std::string& kind, int fd) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (kind == "kv") open_one(bytes, fd);
  editor::Editor ed(100, 100);
  const std::optional<std::string> name = file.filename().string();
  const auto start = std::chrono::steady_clock::now();
  kv::Result<imports::Imported> s = imports::Imported{};
  if (kind == "dxf") s = imports::load_dxf(ed, bytes, name);
  else if (kind == "svg") {
    if (auto svg = imports::load_svg(ed, bytes, 96, true, name); !svg.ok()) s = std::move(svg).error();
  } else if (kind == "pdf") s = imports::load_pdf(ed, bytes, name);
  else if (kind == "ai") s = imports::load_ai(ed, bytes, name);
  else s = imports::load_eps(ed, bytes, name);
  const std::string text = ed.to_json();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::size_t layers = 0;
  if (auto project = model::Project::from_json(text))
    for (const auto& sheet : project->sheets) layers += sheet.doc.layers.size();
  char line[1024];
  const int n = std::snprintf(line, sizeof line, "%.0f ms, %s", ms,
                              s.ok() ? (std::to_string(layers) + " layer(s)" + (s->partial ? " (in part)" : "")).c_str()
                                     : ("refused: " + s.message()).c_str());
  if (n > 0) (void)!write(fd, line, static_cast<std::size_t>(std::min(n, 1023)));
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const int limit_s = std::getenv("KV_HOSTILE_LIMIT_S") ? std::atoi(std::getenv("KV_HOSTILE_LIMIT_S")) : 60;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    if (fs::is_directory(argv[i])) {
      std::vector<fs::path> here;
      for (const auto& e : fs::directory_iterator(argv[i]))
        if (e.is_regular_file() && !kind_of(e.path()).empty()) here.push_back(e.path());
      std::sort(here.begin(), here.end());
      files.insert(files.end(), here.begin(), here.end());
    } else {
      files.emplace_back(argv[i]);
    }
  }
  for (const fs::path& file : files) {
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return 1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipe_fd[0]);
      const rlimit as{rlim_t{4} << 30, rlim_t{4} << 30};
      setrlimit(RLIMIT_AS, &as);
      alarm(static_cast<unsigned>(limit_s));
      import_one(file, kind_of(file), pipe_fd[1]);
    }
    close(pipe_fd[1]);
    std::string answer;
    char buf[1024];
    for (ssize_t n; (n = read(pipe_fd[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
    close(pipe_fd[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    if (WIFSIGNALED(status))
      answer = WTERMSIG(status) == SIGALRM ? "over the time limit (" + std::to_string(limit_s) + " s)"
                                           : "ended by signal " + std::to_string(WTERMSIG(status));
    const double cpu_ms = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
    std::printf("%s: %s, cpu %.0f ms, peak %.0f MiB\n", file.filename().c_str(), answer.c_str(), cpu_ms,
                use.ru_maxrss / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}
