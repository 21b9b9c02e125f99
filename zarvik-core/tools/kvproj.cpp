// kvproj: command-line access to project files for scripts and checks.
//   kvproj read FILE   prints the normalised project as indented JSON
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "zarvik-core/model/project.h"

namespace {

int usage() {
  std::cerr << "usage: kvproj read FILE\n";
  return 2;
}

// The whole file in one buffer of the size fstat gave, so the text is held
// once, and not zero-filled first (the read writes every byte of it); false
// when it cannot be opened or read.
bool read_file(const char* path, std::unique_ptr<char[]>& text, std::size_t& size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  size = 0;
  if (ok) {
    const auto want = static_cast<std::size_t>(st.st_size);
    text.reset(new char[want]);
    while (size < want) {
      const ssize_t n = ::read(fd, text.get() + size, want - size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      size += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

int read_command(const char* path) {
  std::unique_ptr<char[]> text;
  std::size_t size = 0;
  if (!read_file(path, text, size)) {
    std::cerr << "cannot open " << path << "\n";
    return 1;
  }
  auto project = model::Project::from_json(std::string_view(text.get(), size));
  text.reset();  // the model alone from here on
  if (!project) {
    std::cerr << project.message() << "\n";
    return 1;
  }
  project->write_json_pretty([](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  std::fputc('\n', stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "read") return read_command(argv[2]);
  return usage();
}
