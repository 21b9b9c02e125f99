// kvproj: command-line access to project files for scripts and checks.
//   kvproj read FILE   prints the normalised project as indented JSON
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "zarvik-core/model/project.h"

namespace {

int usage() {
  std::cerr << "usage: kvproj read FILE\n";
  return 2;
}

int read_command(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot open " << path << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto project = model::Project::from_json(text.str());
  if (!project) {
    std::cerr << project.message() << "\n";
    return 1;
  }
  auto json = project->to_json_pretty();
  if (!json) {
    std::cerr << json.message() << "\n";
    return 1;
  }
  std::cout << *json << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "read") return read_command(argv[2]);
  return usage();
}
