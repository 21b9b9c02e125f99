// The build's own tools run as processes: kv-invoke and the asset packer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>

#include "testdir.h"

namespace {

// Each test builds a shell command line, runs it and compares the exit code and both output
// streams with expected text. Tests with plain JSON arguments go through invoke, which quotes them
// and hands over to run; those needing a pipe, redirected input or a flag call run directly.
// Output lands in two files inside the test's TestDir, which the next run there overwrites, so
// each Outcome holds its own copy. The KvInvoke tests also point XDG_CONFIG_HOME at that
// directory.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// The redirections are appended to the command text, so in a pipeline they apply to the last
// program only. A status of -1 means the shell did not exit normally, or system itself failed, and
// so can't match an expected 0 or 1.
Outcome run(const std::string& command, const TestDir& dir) {
  const std::string out = dir / "stdout", err = dir / "stderr";
  int rc = std::system((command + " >" + out + " 2>" + err).c_str());
  return Outcome{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

Outcome invoke(const std::string& name, const std::string& json, const TestDir& dir) {
  return run("XDG_CONFIG_HOME=" + shell_quote(dir.path.string()) + " " + KV_INVOKE_BIN + " " + shell_quote(name) + " " +
                 shell_quote(json),
             dir);
}

TEST(KvInvoke, AnswersAndErrors) {
  TestDir dir;
  struct Row {
    const char* name;
    const char* json;
    int status;
    const char* out;
    const char* err;
  };
  // The second name ends in a blank that quoting preserves, hence the two spaces before "not
  // found" in its message.
  const Row rows[] = {
      {"app_version", "{}", 0, "\"1.2.9\"\n", ""},
      {"app_version ", "{}", 1, "", "command app_version  not found\n"},
      {"send_wifi", "{}", 1, "", "command send_wifi missing required key bytes\n"},
      {"send_wifi", R"({"bytes":[1],"host":"h","port":9100.5})", 1, "",
       "invalid args `port` for command `send_wifi`: invalid type: floating point `9100.5`, expected u16\n"},
  };
  for (const Row& row : rows) {
    Outcome r = invoke(row.name, row.json, dir);
    EXPECT_EQ(r.status, row.status) << row.name;
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.err);
  }
}

TEST(KvInvoke, HonoursXdgConfigHome) {
  TestDir dir;
  Outcome w = invoke("write_recovery", R"({"projects":[{"docPath":"/a.kv","doc":"x"},{"doc":"y"}]})", dir);
  EXPECT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.out, "null\n");
  const std::string folder = dir / "com.fenwoldtrix.korvantile/recovery";
  EXPECT_TRUE(std::regex_match(
      slurp(folder + "/autosave.json"),
      std::regex(R"(^\{"savedAt":[0-9]+,"projects":\[\{"docPath":"/a\.kv","doc":"x"\},\{"docPath":null,"doc":"y"\}\]\}$)")));
  // The snapshot is written under the .tmp name and then renamed, so a leftover would mean the
  // rename did not happen.
  EXPECT_FALSE(std::filesystem::exists(folder + "/autosave.json.tmp"));
}

TEST(KvInvoke, RawBytesAnswerAsBytes) {
  TestDir dir;
  // The explicit length is needed because the data starts with a NUL, where a plain literal would
  // end. The final newline belongs to the file: raw answers get none added, unlike JSON ones.
  spit(dir / "in.bin", std::string("\0\x01\xff\n", 4));
  Outcome r = invoke("read_binary_file", R"({"path":")" + (dir / "in.bin") + R"("})", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("\0\x01\xff\n", 4));
}

TEST(KvInvoke, ArgumentsFromStandardInputAndTaggedAnswers) {
  TestDir dir;
  // Past the 128 KiB a single argument may hold, so only standard input carries it.
  std::string big(300000, 'a');
  spit(dir / "in.bin", std::string("\0\x01\xff", 3));
  spit(dir / "args.json", R"({"path":")" + (dir / "in.bin") + R"(","pad":")" + big + R"("})");
  const std::string env = "XDG_CONFIG_HOME=" + shell_quote(dir.path.string()) + " ";
  Outcome bytes = run(env + KV_INVOKE_BIN + " --tagged read_binary_file - <" + shell_quote(dir / "args.json"), dir);
  EXPECT_EQ(bytes.status, 0) << bytes.err;
  // Six characters of "bytes\n" plus the three raw bytes make 9.
  EXPECT_EQ(bytes.out, std::string("bytes\n\0\x01\xff", 9));
  // The variable assignment has to follow the pipe, since it affects only the program it stands
  // before.
  Outcome json = run("echo '{}' | " + env + KV_INVOKE_BIN + " --tagged app_version -", dir);
  EXPECT_EQ(json.out, "json\n\"1.2.9\"\n");
  Outcome plain = run("echo '{}' | " + env + KV_INVOKE_BIN + " app_version -", dir);
  EXPECT_EQ(plain.out, "\"1.2.9\"\n");
}

TEST(KvInvoke, CentreLineTracing) {
  TestDir dir;
  const std::string fixtures = std::string(KV_FIXTURES) + "/trace/";
  Outcome tee = invoke("vectorize_image", R"({"path":")" + fixtures + R"(centerline_tee.png","opts":{"colorMode":"centerline"}})", dir);
  EXPECT_EQ(tee.status, 0) << tee.err;
  EXPECT_NE(tee.out.find(R"("paths":2,)"), std::string::npos) << tee.out;
  EXPECT_NE(tee.out.find(R"("palette":[])"), std::string::npos);
  // The backslashes are literal: the markup is a string inside the JSON answer, so its quotes
  // arrive escaped.
  EXPECT_NE(tee.out.find(R"(stroke-width=\"5.00\")"), std::string::npos) << tee.out;
  EXPECT_NE(tee.out.find(R"(width=\"130\" height=\"100\")"), std::string::npos);

  Outcome white = invoke("vectorize_image", R"({"path":")" + fixtures + R"(white.png","opts":{"colorMode":"centerline"}})", dir);
  EXPECT_EQ(white.status, 1);
  EXPECT_EQ(white.err, "found no lines to trace (try a higher Ink cutoff, or Black & white for solid artwork)\n");
}

#ifdef KV_LAZY_LIBS
// Every library loaded at start costs each command its mapping and
// relocation; the network, printing, PDF, USB and crypto ones wait for the
// first command that calls into them, and then work as if linked directly.
TEST(KvInvoke, OpensHeavyLibrariesOnFirstUse) {
  TestDir dir;
  // LD_DEBUG=files makes the dynamic loader report each library it opens on standard error, so err
  // is searched here rather than compared.
  const std::string env = "LD_DEBUG=files XDG_CONFIG_HOME=" + shell_quote(dir.path.string()) + " ";
  Outcome start = run(env + KV_INVOKE_BIN + " app_version", dir);
  EXPECT_EQ(start.out, "\"1.2.9\"\n");
  for (const char* lib : {"libcurl.so", "libcups.so", "libcairo.so", "libcrypto.so", "libusb-1.0.so", "libssl.so"})
    EXPECT_EQ(start.err.find(std::string("file=") + lib), std::string::npos) << lib;

  spit(dir / "abc.txt", "abc");
  Outcome digest = run(env + KV_INVOKE_BIN + " file_digest " + shell_quote(R"({"path":")" + (dir / "abc.txt") + R"("})"), dir);
  EXPECT_EQ(digest.status, 0) << digest.err;
  EXPECT_NE(digest.out.find("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"), std::string::npos)
      << digest.out;
  EXPECT_NE(digest.err.find("file=libcrypto.so"), std::string::npos);
}
#endif

TEST(AssetPacker, OutputIsDeterministic) {
  TestDir dir;
  const std::string dist = std::string(KV_FIXTURES) + "/dist";
  for (const char* name : {"a.cpp", "b.cpp"}) {
    Outcome r = run(std::string(KV_PACK_BIN) + " " + dist + " " + (dir / name) + " fixture_table", dir);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const std::string a = slurp(dir / "a.cpp");
  // Without a minimum size, two equally empty outputs would pass the comparison below.
  EXPECT_GT(a.size(), 1000u);
  EXPECT_EQ(a, slurp(dir / "b.cpp"));
  EXPECT_EQ(run(std::string(KV_PACK_BIN) + " " + (dir / "missing") + " " + (dir / "c.cpp") + " t", dir).status, 1);
}

}  // namespace
