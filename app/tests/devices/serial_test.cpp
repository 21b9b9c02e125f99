/*
 * Runs the serial code against pseudo-terminals: the code under test opens the slave by its path
 * while the test reads and answers on the master. The scripted side usually has its own thread,
 * because the sending call blocks until its lines are taken or answered, and it is joined before
 * the test looks at what it collected. Replies written on the master drive the acknowledgement
 * waits, and the resulting messages are compared as text. Port listing is tested apart from this,
 * on a made-up sysfs tree in the temp folder.
 */
#include "app/devices/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A pty pair: the slave stands in for the serial port, the test plays the
// controller on the master.
struct Pty {
  // -1 means closed. A test that hangs up early closes the descriptor and sets this back to -1, so
  // the destructor does not close the same number again after it may have been reused.
  int master = -1;
  std::string slave;
  Pty() {
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    // Has to come before anything opens the slave, which stays locked until then.
    unlockpt(master);
    // Copied into a string at once, since ptsname returns a static buffer that the next call
    // overwrites.
    slave = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  // Reads one line from the port's output (without the line feed); empty on EOF.
  std::optional<std::string> read_line(std::chrono::milliseconds wait = 5000ms) {
    std::string line;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      // The wait starts afresh for each byte, so a slow line may take longer than wait in all. On
      // a timeout the part of the line already read is dropped.
      if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
      char c;
      // On Linux, reading a master whose slave has been closed fails with EIO instead of returning
      // 0. Testing for anything but 1 covers both, and this is how the controller loops notice
      // that the port was closed.
      if (read(master, &c, 1) != 1) return std::nullopt;
      if (c == '\n') return line;
      line += c;
    }
  }
  // ASSERT_EQ returns from the function it stands in, so a failed or short write leaves this
  // helper and not the test that called it.
  void write_text(const std::string& text) { ASSERT_EQ(write(master, text.data(), text.size()), (ssize_t)text.size()); }
};

TEST(Serial, DescribePort) {
  using serial::PortKind;
  struct Row {
    serial::PortInfo info;
    std::string expected;
  };
  // A manufacturer and a product are joined by a space, and a product alone stands by itself.
  // Texts of blanks count as missing, so that row falls back to the name of the port kind just
  // like the row with nullopt. An unknown kind has no such name and gives an empty text.
  const Row rows[] = {
      {{"/dev/ttyUSB0", PortKind::Usb, "FTDI", "FT232R USB UART"}, "FTDI FT232R USB UART"},
      {{"/dev/ttyUSB0", PortKind::Usb, std::nullopt, "Plotter"}, "Plotter"},
      {{"/dev/ttyUSB0", PortKind::Usb, std::nullopt, std::nullopt}, "USB serial"},
      {{"/dev/ttyUSB0", PortKind::Usb, " ", " "}, "USB serial"},
      {{"/dev/ttyS4", PortKind::Pci, std::nullopt, std::nullopt}, "PCI"},
      {{"/dev/rfcomm0", PortKind::Bluetooth, std::nullopt, std::nullopt}, "Bluetooth"},
      {{"/dev/ttyX", PortKind::Unknown, std::nullopt, std::nullopt}, ""},
  };
  for (const auto& r : rows) EXPECT_EQ(serial::describe_port(r.info), r.expected) << r.info.name;
}

TEST(Serial, EnumeratesPortsFromSysfs) {
  fs::path root = fs::temp_directory_path() / ("kv-sysfs-" + std::to_string(getpid()));
  // The process id keeps parallel runs apart, but ids are reused, so a tree left by an earlier run
  // that broke off is cleared first.
  fs::remove_all(root);
  auto mk = [&](const fs::path& p) { fs::create_directories(root / p); };
  // A stream does not create folders and fails silently without one, so mk must have made the
  // parent before put is called.
  auto put = [&](const fs::path& p, const std::string& v) { std::ofstream(root / p) << v << "\n"; };
  // A USB adapter: tty -> interface -> usb device (with idVendor).
  mk("devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0");
  put("devices/pci0000:00/usb1/1-1/idVendor", "0403");
  put("devices/pci0000:00/usb1/1-1/manufacturer", "FTDI");
  put("devices/pci0000:00/usb1/1-1/product", "FT232R USB UART");
  mk("class/tty/ttyUSB0");
  // The manufacturer and product files lie above the target of this link. They are found by
  // climbing from there, as class/tty/ttyUSB0 itself holds neither.
  fs::create_directory_symlink(root / "devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0", root / "class/tty/ttyUSB0/device");
  // A legacy UART with no hardware: left out.
  mk("devices/platform/serial8250");
  mk("bus/platform");
  fs::create_directory_symlink(root / "bus/platform", root / "devices/platform/serial8250/subsystem");
  mk("class/tty/ttyS0");
  put("class/tty/ttyS0/type", "0");
  fs::create_directory_symlink(root / "devices/platform/serial8250", root / "class/tty/ttyS0/device");
  // A virtual terminal has no device: left out.
  mk("class/tty/tty1");

  auto entries = serial::list_serial_ports(root.string());
  ASSERT_TRUE(entries.ok()) << entries.message();
  // Three names stand under class/tty and one may pass. This is an ASSERT because the lines below
  // index the first entry.
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].name, "/dev/ttyUSB0");
  EXPECT_EQ((*entries)[0].description, "FTDI FT232R USB UART");

  auto missing = serial::list_serial_ports((root / "nope").string());
  ASSERT_FALSE(missing.ok());
  // rfind from position 0 can only match at the very start, so 0 means the message begins with
  // this text. What follows it is left open.
  EXPECT_EQ(missing.message().rfind("Serial error: ", 0), 0u);
  fs::remove_all(root);
}

TEST(Serial, ArgumentChecksComeFirst) {
  const std::uint8_t one[] = {1};
  // The port name is empty in all four calls. Getting "Nothing to send." for an empty job
  // therefore shows that the job is checked before the port name.
  EXPECT_EQ(serial::send_serial({}, "", 9600).message(), "Nothing to send.");
  EXPECT_EQ(serial::send_serial(one, "", 9600).message(), "No serial port selected.");
  EXPECT_EQ(serial::stream_gcode({}, "", 9600, true).message(), "Nothing to send.");
  EXPECT_EQ(serial::stream_gcode({"G0"}, "", 9600, true).message(), "No serial port selected.");
}

TEST(Serial, RefusesWhatIsNotATerminal) {
  std::string path = fs::temp_directory_path() / ("kv-not-a-port-" + std::to_string(getpid()));
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // send_serial gets the path.
  std::ofstream(path) << "keep";
  const std::uint8_t one[] = {1};
  EXPECT_EQ(serial::send_serial(one, path, 9600).message(), "Couldn't open " + path + ": Not a serial port");
  std::ifstream in(path);
  std::string kept;
  in >> kept;
  // The refused file must be neither truncated nor overwritten with the byte 1.
  EXPECT_EQ(kept, "keep");
  fs::remove(path);
  EXPECT_EQ(serial::send_serial(one, "/nonexistent/tty", 9600).message(),
            "Couldn't open /nonexistent/tty: No such file or directory (os error 2)");
  // The name is used as sent: a trailing blank is not trimmed away.
  Pty pty;
  EXPECT_EQ(serial::send_serial(one, pty.slave + " ", 9600).message().rfind("Couldn't open " + pty.slave + " : ", 0),
            0u);
}

// A port the user may not open, through the real dispatcher: the pty's node
// without permissions, opened by kv-invoke as a user without rights on it
// (as root, kv-invoke runs as nobody, since root may open anything).
TEST(Serial, RefusalSaysWhichGroupOwnsSerialPorts) {
  Pty pty;
  ASSERT_EQ(::chmod(pty.slave.c_str(), 0), 0);
  const std::string drop = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string out = (fs::temp_directory_path() / ("kv-refused-" + std::to_string(getpid()))).string();
  // The shell opens the 2> file before it starts the command, so the user without rights writes to
  // a descriptor that is already open. Standard output is thrown away, as the refusal is expected
  // on standard error.
  const std::string cmd = "XDG_CONFIG_HOME=/nonexistent " + drop + KV_INVOKE_BIN + " send_serial '{\"bytes\":[1],"
                          "\"port\":\"" + pty.slave + "\",\"baud\":9600}' >/dev/null 2>" + out;
  EXPECT_NE(std::system(cmd.c_str()), 0);
  std::ifstream in(out);
  std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(out);
  EXPECT_EQ(said, "Couldn't open " + pty.slave + ": Permission denied (os error 13). Serial ports (/dev/ttyUSB*, "
                  "/dev/ttyACM*) belong to the dialout group: run sudo adduser $USER dialout and log in again.\n");
  // The advice about the group goes with a refused permission only; other causes keep the plain
  // system text.
  EXPECT_EQ(serial::open_error(ENOENT), "No such file or directory (os error 2)");
}

TEST(Serial, StreamsTrimmedLinesAndSkipsCommentsWithoutWaiting) {
  Pty pty;
  std::vector<std::string> seen;
  // Nothing is answered here, so a sender that waited for an ok would not succeed. The loop ends
  // when the port is closed, or after two seconds of silence.
  std::thread controller([&] {
    while (auto line = pty.read_line(2000ms)) seen.push_back(*line);
  });
  // Two of the six lines go out. Outer blanks are trimmed, but a comment behind code stays: " G0
  // X1 ; c " arrives as "G0 X1 ; c". Lines that are empty or hold only a comment are dropped.
  auto r = serial::stream_gcode({" G0 X1 ; c ", "(comment)", "", "   ", "; whole", "G1 Y2"}, pty.slave, 115200, false);
  EXPECT_TRUE(r.ok()) << r.message();
  controller.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"G0 X1 ; c", "G1 Y2"}));
}

// A scripted controller: answers each received line with the next reply.
void run_controller(Pty& pty, std::vector<std::string> replies, std::vector<std::string>& seen) {
  // Every reply waits for a line first, so no answer can reach the sender ahead of its line. If no
  // line comes, the script just ends and the outcome shows in the sender's result.
  for (const auto& reply : replies) {
    auto line = pty.read_line();
    if (!line) return;
    seen.push_back(*line);
    pty.write_text(reply);
  }
}

TEST(Serial, AcknowledgementProtocol) {
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> replies;
    std::string error;  // empty: success
  };
  // Case and a carriage return do not matter, and a status line before the ok is passed over. The
  // error row has two lines but one reply: the stream must stop at the first line, since a second
  // would get no answer and end in a timeout message instead.
  const Row rows[] = {
      {"ok per line", {"G0 X1", "G1 Y2"}, {"ok\r\n", "OK\n"}, ""},
      {"status then ok", {"G0"}, {"<Idle|MPos:0,0,0>\r\nok\r\n"}, ""},
      {"split reply", {"G0"}, {"o", "k\n"}, ""},
      {"error reported lower-cased", {"G0", "G1"}, {"Error:20\r\n"}, "Controller reported: error:20"},
      {"alarm", {"G0"}, {"ALARM:1\n"}, "Controller reported: alarm:1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pty pty;
    std::vector<std::string> seen;
    std::thread controller([&] {
      // "split reply" sends its reply in two writes for one line.
      if (std::string(row.name) == "split reply") {
        // run_controller would wait for a second line before sending "k\n", and with the ok
        // incomplete that line would not come. This row therefore writes both halves itself.
        auto line = pty.read_line();
        if (line) seen.push_back(*line);
        pty.write_text("o");
        // Gives the sender time to read the "o" alone, so it has to keep the unfinished line until
        // the rest arrives.
        std::this_thread::sleep_for(50ms);
        pty.write_text("k\n");
        return;
      }
      run_controller(pty, row.replies, seen);
    });
    auto r = serial::stream_gcode(row.lines, pty.slave, 9600, true);
    // The thread borrows pty and row, so it must have ended before this pass of the loop destroys
    // them.
    controller.join();
    if (row.error.empty()) {
      EXPECT_TRUE(r.ok()) << r.message();
    } else {
      EXPECT_EQ(r.message(), row.error);
    }
  }
}

TEST(Serial, TwoOksInOneReadAcknowledgeOnlyOneLine) {
  Pty pty;
  serial::StreamTimings timings;
  // The test runs until this deadline has passed, so it is kept short.
  timings.ack_deadline = 600ms;
  std::thread controller([&] {
    pty.read_line();
    // The first ok answers G0. The second comes before G1 has been sent, so it must not be saved
    // up for it: G1 then waits the full 600 ms and times out.
    pty.write_text("ok\nok\n");
    pty.read_line();  // the second line gets no answer of its own
  });
  auto r = serial::stream_gcode({"G0", "G1"}, pty.slave, 9600, true, timings);
  controller.join();
  EXPECT_EQ(r.message(), "Timed out waiting for the controller on " + pty.slave + ".");
}

TEST(Serial, OkWithoutLineFeedTimesOut) {
  Pty pty;
  serial::StreamTimings timings;
  timings.ack_deadline = 500ms;
  std::thread controller([&] {
    pty.read_line();
    // A reply counts only once its line feed has come, so these two bytes stay an unfinished line
    // until the 500 ms are over.
    pty.write_text("ok");
  });
  auto r = serial::stream_gcode({"G0"}, pty.slave, 9600, true, timings);
  controller.join();
  EXPECT_EQ(r.message(), "Timed out waiting for the controller on " + pty.slave + ".");
}

TEST(Serial, HangUpEndsTheWaitAtOnce) {
  auto pty = std::make_unique<Pty>();
  std::string slave = pty->slave;
  std::thread controller([&] {
    pty->read_line();
    std::this_thread::sleep_for(100ms);  // let the line's flush finish: the wait is what is under test
    // Closing the master hangs up the slave, which the waiting sender has to report as a lost
    // device and not as a timeout.
    close(pty->master);
    pty->master = -1;
  });
  auto started = std::chrono::steady_clock::now();
  auto r = serial::stream_gcode({"G0"}, slave, 9600, true);
  controller.join();
  EXPECT_EQ(r.message(), "Read failed on " + slave + ": device disconnected");
  // The hang-up comes about 100 ms after the line was read, so 10 s leaves wide room for a loaded
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(Serial, ManyLinesWithInstantOks) {
  Pty pty;
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) lines.push_back("G1 X" + std::to_string(i));
  std::atomic<int> answered = 0;
  // With answers this quick, an ok may arrive before the sender has begun to wait for it. Over
  // 2000 rounds one lost in that gap would leave the sender waiting and fail the test.
  std::thread controller([&] {
    while (auto line = pty.read_line()) {
      pty.write_text("ok\n");
      ++answered;
    }
  });
  auto r = serial::stream_gcode(lines, pty.slave, 115200, true);
  EXPECT_TRUE(r.ok()) << r.message();
  close(pty.master);
  pty.master = -1;
  controller.join();
  // The count goes up after the ok is written, so the sender may return before the last step is
  // counted. Reading it after the join makes 2000 certain.
  EXPECT_EQ(answered.load(), 2000);
}

TEST(Serial, SendSerialDeliversEveryByteToASlowReader) {
  Pty pty;
  // Far more than a pty buffers, while the reader takes at most 1 KiB every 5 ms. The sender meets
  // a full buffer again and again and must carry on exactly where it stopped.
  std::vector<std::uint8_t> job(100 * 1024);
  // Letters only, so no byte is a control character that a terminal might act on. 1024 % 26 is 10,
  // so a lost or doubled block of 1 KiB shifts the letters and shows in the comparison.
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<std::uint8_t>('A' + i % 26);
  std::vector<std::uint8_t> received;
  std::thread reader([&] {
    std::uint8_t buf[1024];
    while (received.size() < job.size()) {
      pollfd p{pty.master, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return;
      ssize_t n = read(pty.master, buf, sizeof buf);
      if (n <= 0) return;
      received.insert(received.end(), buf, buf + n);
      std::this_thread::sleep_for(5ms);
    }
  });
  // A pty does not slow down to the baud rate. On a real line at 9600 baud, with 10 bits a byte,
  // these 102400 bytes would take about 107 seconds.
  auto r = serial::send_serial(job, pty.slave, 9600);
  reader.join();
  EXPECT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(received, job);
}

TEST(Serial, SecondOpenerIsRefused) {
  Pty pty;
  // Holds the port until the end of the test; the refusal below depends on it still being open.
  auto first = serial::Port::open(pty.slave, 9600, 200ms);
  ASSERT_TRUE(first.ok()) << first.message();
  const std::uint8_t one[] = {1};
  EXPECT_EQ(serial::send_serial(one, pty.slave, 9600).message(),
            "Couldn't open " + pty.slave + ": Device or resource busy (os error 16)");
}

}  // namespace
