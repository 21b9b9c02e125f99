#pragma once
// Fixture files and golden texts shared by the suites; the fixtures are read
// the same way natively and under node.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace golden {

inline std::string fixture_path(const std::string& name) { return std::string(KV_FIXTURES) + "/" + name; }

inline std::string read_fixture(const std::string& name) {
  std::ifstream in(fixture_path(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// On a mismatch the new text is left beside the test's temporary files, so
// an intended change is one copy away from a new fixture.
inline void expect_golden(const std::string& actual, const std::string& name) {
  const std::string golden = read_fixture(name);
  if (actual == golden) return;
  const std::string out = ::testing::TempDir() + name;
  std::ofstream(out, std::ios::binary) << actual;
  ADD_FAILURE() << name << " differs (" << actual.size() << " bytes against " << golden.size()
                << "); this build's text is in " << out;
}

}  // namespace golden
