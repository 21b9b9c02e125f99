/*
 * Checks reading, hashing and saving files by path, using real files in a temporary folder for
 * each test. Failures are compared as whole messages, which name the path just as the caller gave
 * it. The tests for saving also look at what is left on disk: the mode, links, the old content
 * after a failure and extra files in the folder. One test lowers a limit of the whole process and
 * restores it before its first check.
 */
#include "app/files/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "testdir.h"

namespace {

std::vector<std::uint8_t> as_bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Files, ReadsWholeFiles) {
  TestDir dir;
  std::string all;
  // All 256 byte values, among them zero and bytes that are not valid UTF-8.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Past the first read the buffer grows step by step: every byte lands once, in order.
  std::string big;
  // The extra 7 bytes keep the size off any round block. 7919 % 26 is 15, so each letter is 15
  // places on from the one before and the pattern repeats after 26. A lost or doubled block whose
  // size is a power of two therefore shifts the text and shows.
  for (std::size_t i = 0; i < (std::size_t{3} << 20) + 7; ++i) big += static_cast<char>('a' + i * 7919 % 26);
  struct Row {
    std::string name, content;
  };
  const Row rows[] = {
      {"empty", ""}, {"text.svg", "<svg/>\n"}, {"bom.txt", "\xef\xbb\xbfhi"}, {"all.bin", all}, {"big.txt", big}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    spit(dir / row.name, row.content);
    EXPECT_EQ(*files::read_binary_file(dir / row.name), as_bytes(row.content));
    // The text reader refuses invalid UTF-8, so all.bin is left to the byte reader. The byte order
    // mark in bom.txt is kept as part of the text.
    if (row.name != "all.bin") EXPECT_EQ(*files::read_text_file(dir / row.name), row.content);
  }
}

TEST(Files, ReadFailuresNameThePathAsSent) {
  TestDir dir;
  // 0xC3 opens a sequence of two bytes, but 0x28 cannot continue one.
  spit(dir / "bad.txt", "ok \xc3\x28 not");
  // The ".." must come back unresolved in the message.
  const std::string missing = dir / "nope/../missing.txt";
  struct Row {
    std::string path, message;
  };
  const Row rows[] = {
      {dir / "bad.txt", "Could not read " + (dir / "bad.txt") + ": stream did not contain valid UTF-8"},
      {missing, "Could not read " + missing + ": No such file or directory (os error 2)"},
      {dir.path.string(), "Could not read " + dir.path.string() + ": Is a directory (os error 21)"},
  };
  for (const Row& row : rows) {
    auto text = files::read_text_file(row.path);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.message(), row.message);
  }
  EXPECT_EQ(files::read_binary_file(missing).message(), rows[1].message);
  EXPECT_EQ(files::file_digest(missing).message(), rows[1].message);
  // Invalid UTF-8 is no error for the byte reader.
  EXPECT_TRUE(files::read_binary_file(dir / "bad.txt").ok());
}

TEST(Files, DigestIsSha256OfTheBytes) {
  TestDir dir;
  spit(dir / "empty", "");
  spit(dir / "abc", "abc");
  spit(dir / "abc-copy", "abc");
  EXPECT_EQ(*files::file_digest(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(*files::file_digest(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(*files::file_digest(dir / "abc-copy"), *files::file_digest(dir / "abc"));
}

TEST(Files, WritesReplaceTheWholeFile) {
  TestDir dir;
  const std::string p = dir / "out.kv";
  // Longer than what is saved next, so a tail left from the old content would show.
  spit(p, "a much longer old content");
  ASSERT_TRUE(files::write_text_file(p, "new").ok());
  EXPECT_EQ(slurp(p), "new");
  ASSERT_TRUE(files::write_text_file(p, "").ok());
  EXPECT_EQ(slurp(p), "");
  const std::vector<std::uint8_t> bytes{0, 1, 255, '\r', '\n'};
  ASSERT_TRUE(files::write_binary_file(dir / "new.bin", bytes).ok());
  EXPECT_EQ(*files::read_binary_file(dir / "new.bin"), bytes);
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path)) entries += 1, (void)e;
  // out.kv and new.bin; a temporary file left behind would make three.
  EXPECT_EQ(entries, 2);
}

TEST(Files, SaveKeepsModeAndFollowsSymlinks) {
  TestDir dir;
  const std::string real = dir / "real.txt", link = dir / "link.txt";
  spit(real, "old");
  ::chmod(real.c_str(), 0640);
  std::filesystem::create_symlink("real.txt", link);
  ASSERT_TRUE(files::write_text_file(link, "via link").ok());
  // The save has to reach the target. Had it replaced the link by a new file, real.txt would still
  // hold the old text.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(slurp(real), "via link");
  struct stat st {};
  ::stat(real.c_str(), &st);
  // The mask keeps the permission bits, as st_mode also holds the file type.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Files, SaveIntoMissingFolderFails) {
  TestDir dir;
  const std::string p = dir / "missing/out.bin";
  auto r = files::write_binary_file(p, as_bytes("x"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Could not save " + p + ": No such file or directory (os error 2)");
  // Saving does not create missing folders.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// A FIFO would hold the command thread until a writer or reader came, and
// /dev/zero never ends: only regular files are read or replaced.
TEST(Files, OnlyRegularFilesAreReadOrWritten) {
  TestDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // An ordinary read of /dev/null ends at once and a write to it succeeds, so only a look at the
  // file type can refuse it.
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    const std::string refused = ": not a regular file";
    EXPECT_EQ(files::read_text_file(path).message(), "Could not read " + path + refused);
    EXPECT_EQ(files::read_binary_file(path).message(), "Could not read " + path + refused);
    EXPECT_EQ(files::file_digest(path).message(), "Could not read " + path + refused);
    EXPECT_EQ(files::write_text_file(path, "x").message(), "Could not save " + path + refused);
  }
  // A folder is no regular file either, but it keeps the system's own wording.
  EXPECT_EQ(files::write_text_file(dir.path.string(), "x").message(),
            "Could not save " + dir.path.string() + ": Is a directory (os error 21)");
  EXPECT_EQ(files::file_digest(dir.path.string()).message(),
            "Could not read " + dir.path.string() + ": Is a directory (os error 21)");
  // A link to a FIFO is followed and refused like the FIFO itself.
  std::filesystem::create_symlink(fifo, dir / "link");
  EXPECT_EQ(files::write_text_file(dir / "link", "x").message(), "Could not save " + (dir / "link") + ": not a regular file");
}

// Sparse files claim sizes no reader should take whole: refused from their
// size alone, before a byte is read or a buffer of that size is made.
TEST(Files, FilesPastTheCapAreRefused) {
  TestDir dir;
  struct Row {
    std::string name;
    std::uintmax_t size;
  };
  // One byte past the cap shows where the limit lies; the other claims 64 GiB.
  const Row rows[] = {{"just-past.kv", files::max_read_bytes + 1}, {"huge.pdf", std::uintmax_t{64} << 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir / row.name;
    spit(path, "");
    std::filesystem::resize_file(path, row.size);
    const std::string refused = "Could not read " + path + ": the file is too large";
    EXPECT_EQ(files::read_text_file(path).message(), refused);
    EXPECT_EQ(files::read_binary_file(path).message(), refused);
    std::vector<std::uint8_t> bytes;
    // read_whole gives the errno value itself, and the buffer must stay empty.
    EXPECT_EQ(files::read_whole(path, bytes), EFBIG);
    EXPECT_TRUE(bytes.empty());
  }
  // Reading has its own text for EFBIG and takes the system's for other causes. A failed save
  // keeps the system text even for EFBIG, as the next test shows.
  EXPECT_EQ(files::read_cause(EFBIG), "the file is too large");
  EXPECT_EQ(files::read_cause(ENOENT), "No such file or directory (os error 2)");
}

// A write cut short by the file-size limit stands in for a full disk.
TEST(Files, InterruptedSaveLeavesOldFileIntact) {
  TestDir dir;
  const std::string p = dir / "project.kv";
  spit(p, "the only copy");
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with EFBIG instead.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without special rights. The save of
  // 100000 bytes breaks off after 4096.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto r = files::write_text_file(p, std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
  // The limit and the handler are already restored here, as a failing ASSERT returns at once and
  // would leave them in force for later tests.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Could not save " + p + ": File too large (os error 27)");
  EXPECT_EQ(slurp(p), "the only copy");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path)) entries += 1, (void)e;
  // The partly written new content has been removed as well.
  EXPECT_EQ(entries, 1);
}

}  // namespace
