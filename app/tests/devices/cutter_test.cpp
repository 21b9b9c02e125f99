/*
 * Checks how cutters are found, described, queried and sent jobs over two routes, the kernel's
 * printer-class node and libusb. Tables cover the pure helpers first: path parsing, endpoint
 * choice and error sentences. Most later tests script a fake USB bus whose devices log claims,
 * releases and transfers, so expectations can look at chunk sizes as well as results, and the
 * fake's own clock supplies elapsed time. The printer-class test runs the real backend over a
 * temporary tree instead. Sending and probing meet at one global lock, which a test holds to see
 * how the others behave meanwhile.
 */
#include "app/devices/cutter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/devices/udev.h"
#include "usb_fakes.h"

namespace {

using cutter::TransferType;
using cutter::UsbErrorKind;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(Cutter, ParseUsbIds) {
  struct Row {
    std::string path;
    bool parses;
    std::uint16_t vid = 0, pid = 0;
    std::optional<std::string> serial;
  };
  // The ids are read as hexadecimal numbers, not as four fixed digits: a plus sign or extra zeros
  // pass, so vid_00b4d gives 0x0b4d, while vid_12345 exceeds 16 bits and is refused. When vid
  // appears twice the last one counts. The serial is the piece after the ids up to the next #,
  // with its case kept. An empty piece means no serial, but a path that lacks the piece altogether
  // does not parse.
  const Row rows[] = {
      {"\\\\?\\usb#vid_0B4D&pid_110A#ABC123#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", true, 0x0b4d, 0x110a, "ABC123"},
      {"\\\\?\\usb#vid_+0b4d&pid_110a#5&1a2b&0&1#{guid}", true, 0x0b4d, 0x110a, "5&1a2b&0&1"},
      {"\\\\?\\usb#vid_00b4d&pid_1#x", true, 0x0b4d, 0x0001, "x"},
      {"\\\\?\\usb#vid_0b4d&pid_110a##{guid}", true, 0x0b4d, 0x110a, std::nullopt},
      {"usb#vid_0001&vid_0002&pid_0003#Serial Tail", true, 0x0002, 0x0003, "Serial Tail"},
      {"\\\\?\\usb#vid_0b4d&pid_110a", false},
      {"\\\\?\\usb#vid_0b4d#ABC#{guid}", false},
      {"\\\\?\\usb#vid_12345&pid_110a#ABC#{guid}", false},
      {"\\\\?\\usb#vid_&pid_110a#ABC", false},
      {"\\\\?\\usb#vid_+&pid_110a#ABC", false},
  };
  for (const auto& r : rows) {
    auto port = cutter::parse_usb_ids(r.path);
    ASSERT_EQ(port.has_value(), r.parses) << r.path;
    // Refused rows keep their default ids, which mean nothing, so they stop here.
    if (!port) continue;
    EXPECT_EQ(port->path, r.path);
    EXPECT_EQ(port->vid, r.vid) << r.path;
    EXPECT_EQ(port->pid, r.pid) << r.path;
    EXPECT_EQ(port->serial, r.serial) << r.path;
  }
}

TEST(Cutter, OutEndpointCandidates) {
  cutter::ConfigDesc cfg;
  cutter::AltSetting i0{0, 255, 0, 0, {{0x02, 3, 64}, {0x81, 2, 64}, {0x00, 0, 8}}};  // interrupt out, bulk in, control
  cutter::AltSetting i0b{0, 255, 0, 0, {{0x02, 3, 64}}};                              // same endpoint, second setting
  cutter::AltSetting i1{1, 7, 1, 2, {{0x03, 2, 512}, {0x04, 1, 1023}}};              // bulk out, isochronous
  // Two interfaces go in, the first with two alternate settings.
  cfg.interfaces = {{{i0, i0b}}, {{i1}}};
  // Six endpoints go in and two come out. The IN endpoint 0x81 and the control and isochronous
  // ones cannot take a job, and 0x02 counts once although both settings of interface 0 list it.
  // Bulk sorts ahead of interrupt, so interface 1 comes first even though interface 0 was listed
  // first.
  auto c = cutter::out_endpoint_candidates(cfg);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].interface, 1);
  EXPECT_EQ(c[0].endpoint, 0x03);
  EXPECT_EQ(c[0].kind, TransferType::Bulk);
  EXPECT_EQ(c[1].interface, 0);
  EXPECT_EQ(c[1].kind, TransferType::Interrupt);
  EXPECT_EQ(cutter::describe_candidates(c),
            (std::vector<std::string>{"interface 1 endpoint 0x03 (bulk)", "interface 0 endpoint 0x02 (interrupt)"}));
}

TEST(Cutter, Sentences) {
  const std::string advice(cutter::kAdvice);
  const std::string rule = "70-com.fenwoldtrix.korvantile.rules";
  // The expected sentences below are built from this string and not from the function, so a
  // renamed rule file fails here first.
  EXPECT_EQ(udev::rules_file_name(), rule);
  struct Row {
    std::string got, want;
  };
  // Kinds without advice of their own fall back to a short prefix and the library's text, as the
  // Io and Pipe rows show. The two routes word the same trouble differently: libusb kinds give
  // "Input/Output Error", while errno values give the system's text with its number, "Input/output
  // error (os error 5)".
  const Row rows[] = {
      {cutter::describe_claim_error(UsbErrorKind::Io, 0, 1), "Couldn't claim interface 0: Input/Output Error"},
      {cutter::describe_claim_error(UsbErrorKind::Access, 2, 3),
       "Can't claim none of this device's 3 interfaces (last tried 2) (permission denied, libusb: Access)."},
      {cutter::describe_claim_error(UsbErrorKind::NotFound, 0, 1),
       "The cutter opened, but none of this device's 1 interfaces (last tried 0) could be claimed (libusb: "
       "NotFound): the driver bound to it does not expose the interface this app needs. " + advice},
      {cutter::describe_claim_error(UsbErrorKind::NotSupported, 1, 1),
       "Linux won't let this app claim interface 1 over USB (libusb: NotSupported). The usual cause is that a kernel "
       "driver other than usblp is bound to the machine, and direct USB needs it bound to no driver or to usblp "
       "instead, which nothing in this app can change. " + advice},
      {cutter::describe_open_error(UsbErrorKind::Pipe), "Couldn't open the cutter: Pipe error"},
      {cutter::describe_open_error(UsbErrorKind::NoDevice), "The cutter was disconnected."},
      {cutter::describe_open_error(UsbErrorKind::Access),
       "Can't access the cutter (permission denied): the udev rule that lets you use it (" + rule +
           ") is missing, or it came after the cutter was plugged in. Try reconnecting it."},
      {cutter::describe_open_error(UsbErrorKind::NotSupported),
       "Linux won't let this app open the cutter over USB (libusb: NotSupported). The usual cause is that a kernel "
       "driver other than usblp is bound to the machine, and direct USB needs it bound to no driver or to usblp "
       "instead, which nothing in this app can change. " + advice},
      {cutter::describe_usbprint_open_error(EBUSY),
       "The cutter is open in another program. Quit the Skycut software (or Sure Cuts A Lot) and try again. "
       "(Device or resource busy (os error 16))"},
      {cutter::describe_usbprint_open_error(EACCES),
       "Can't open the cutter's USB printer interface (permission denied): /dev/usb/lp* belongs to the lp group, and "
       "you are not in it or the udev rule " + rule + " does not cover this machine. Run sudo adduser $USER lp and "
       "log in again, or reconnect the cutter once the rule is installed. (Permission denied (os error 13))"},
      {cutter::describe_usbprint_open_error(EIO),
       "Couldn't open the cutter's USB printer interface: Input/output error (os error 5)"},
      {advice,
       "This machine was not found on the USB printer-class interface (usblp, /dev/usb/lp*) either, which is the "
       "route a Skycut normally uses, so it may be connected by Wi-Fi or a serial port (/dev/ttyUSB* or "
       "/dev/ttyACM*) rather than USB, or powered off. Press USB diagnostics\u2026 and send the result; it lists "
       "both interfaces and says exactly what each could do."},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
  // EPERM shares the permission sentence with EACCES but ends in another error number, so only the
  // beginning is compared.
  EXPECT_EQ(cutter::describe_usbprint_open_error(EPERM).rfind("Can't open the cutter's USB printer interface "
                                                              "(permission denied)", 0), 0u);
  EXPECT_EQ(cutter::describe_usbprint_open_error(ENODEV).rfind("The cutter is no longer at that USB address.", 0), 0u);
  // These are libusb's own negative codes: -7 is a time-out, -12 an unsupported operation and -99
  // its catch-all.
  EXPECT_EQ(cutter::kind_from_code(-7), UsbErrorKind::Timeout);
  EXPECT_EQ(cutter::kind_from_code(-99), UsbErrorKind::Other);
  EXPECT_EQ(cutter::kind_text(cutter::kind_from_code(-12)), "Operation not supported or unimplemented on this platform");
}

// Every sentence a user can meet speaks of this system's drivers and ports.
TEST(Cutter, SentencesNameNoOtherPlatform) {
  std::vector<std::string> all{std::string(cutter::kAdvice)};
  for (int code = -1; code >= -14; --code) {
    // -13 stands for the kind no code maps to, -14 for every other code.
    UsbErrorKind kind = code == -13 ? UsbErrorKind::BadDescriptor : cutter::kind_from_code(code);
    all.push_back(cutter::describe_open_error(kind));
    // One candidate and several are worded differently, so both counts are tried. Each of the 14
    // passes adds one open sentence and two claim sentences, 42 in all.
    for (std::size_t candidates : {1u, 3u}) all.push_back(cutter::describe_claim_error(kind, 2, candidates));
  }
  for (int err : {ENOENT, ENODEV, ENXIO, EBUSY, EACCES, EPERM, EIO}) all.push_back(cutter::describe_usbprint_open_error(err));
  fake::Usb usb;
  fake::PrintNone print;
  // The bus and the printer list are both empty, so this adds the report for a cutter that was not
  // found.
  all.push_back(cutter::probe_cutters(usb, print, "Korvantile 1.2.9 on linux x86_64").value_or(""));
  for (const auto& text : all)
    for (const char* word : {"Windows", "usbprint.sys", "WinUSB", "COM port", "Zadig"})
      EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
}

TEST(CutterSend, InterruptEndpointUsesItsPacketSize) {
  // Interrupt transfers are cut to the endpoint's packet size: 200 bytes at 64 go out as 64, 64,
  // 64 and 8. A descriptor may also state 0, which has to count as 1, giving 200 transfers of one
  // byte; chunks of size 0 would never get through the job.
  for (std::uint16_t packet : {std::uint16_t(64), std::uint16_t(0)}) {
    fake::Usb usb;
    fake::PrintNone print;
    auto dev = usb.add(fake::cutter_device(0x0b4d, 0x110a, 3, packet));
    std::vector<std::uint8_t> job(200, 7);
    auto r = cutter::send_usb(usb, print, job, 0x0b4d, 0x110a, std::nullopt);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->kind, "interrupt");
    EXPECT_EQ(r->route, "libusb");
    EXPECT_EQ(r->endpoint, 1);
    if (packet == 64) EXPECT_EQ(dev->log.out_lengths, (std::vector<std::size_t>{64, 64, 64, 8}));
    else EXPECT_EQ(dev->log.out_lengths, std::vector<std::size_t>(200, 1));
    EXPECT_EQ(dev->log.out_bytes, job);
    // The interface is given back once the job is done, so that another program can claim it.
    EXPECT_EQ(dev->log.released, (std::vector<std::uint8_t>{0}));
  }
}

TEST(CutterSend, PartialTransfersAndFailures) {
  // A bulk time-out that moved bytes continues from where it stopped.
  {
    fake::Usb usb;
    fake::PrintNone print;
    auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 64);
    bool first = true;
    // The first transfer offers 4096 bytes and times out after 1000. The next one has to start at
    // byte 1000 and offers the 4000 that remain; going on from 4096 would lose 3096 bytes.
    s.out = [&](std::size_t n, std::size_t) {
      if (first) {
        first = false;
        return cutter::Transfer{UsbErrorKind::Timeout, 1000};
      }
      return cutter::Transfer{std::nullopt, n};
    };
    auto dev = usb.add(s);
    std::vector<std::uint8_t> job(5000);
    // The pattern repeats every 256 bytes, so a stretch that is skipped or sent twice shows up in
    // the comparison of the bytes.
    for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<std::uint8_t>(i);
    auto r = cutter::send_usb(usb, print, job, 0x0b4d, 0x110a, std::nullopt);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(dev->log.out_lengths, (std::vector<std::size_t>{4096, 4000}));
    EXPECT_EQ(dev->log.out_bytes, job);
  }
  // The same on an interrupt endpoint fails.
  {
    fake::Usb usb;
    fake::PrintNone print;
    auto s = fake::cutter_device(0x0b4d, 0x110a, 3, 64);
    // Ten bytes moved before the time-out, yet the message says 0 of 100: on this kind of endpoint
    // the partial count is not used.
    s.out = [](std::size_t, std::size_t) { return cutter::Transfer{UsbErrorKind::Timeout, 10}; };
    usb.add(s);
    std::vector<std::uint8_t> job(100, 1);
    auto r = cutter::send_usb(usb, print, job, 0x0b4d, 0x110a, std::nullopt);
    EXPECT_EQ(r.message(), "Failed while sending to the cutter after 0 of 100 bytes (0.0 s in): Operation timed out");
  }
  // A stall after 8192 of 10000 bytes at 2.34 s.
  {
    fake::Usb usb;
    fake::PrintNone print;
    auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 512);
    // Each transfer costs 1170 ms, including the one that fails. Two chunks of 4096 are through at
    // 2.34 s, and the third, with the last 1808 bytes, fails at 3.51 s, which is printed as 3.5.
    s.out = [&](std::size_t n, std::size_t sent) {
      usb.clock.advance(1170ms);
      if (sent >= 8192) return cutter::Transfer{UsbErrorKind::Timeout, 0};
      return cutter::Transfer{std::nullopt, n};
    };
    usb.add(s);
    std::vector<std::uint8_t> job(10000, 1);
    auto r = cutter::send_usb(usb, print, job, 0x0b4d, 0x110a, std::nullopt);
    EXPECT_EQ(r.message(), "Failed while sending to the cutter after 8192 of 10000 bytes (3.5 s in): Operation timed out");
  }
  {
    fake::Usb usb;
    fake::PrintNone print;
    auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 512);
    // Two good chunks of 670 ms and a failing one of 1000 ms make 2340 ms, printed as 2.3 s.
    s.out = [&](std::size_t n, std::size_t sent) {
      usb.clock.advance(sent >= 8192 ? 1000ms : 670ms);
      if (sent >= 8192) return cutter::Transfer{UsbErrorKind::Timeout, 0};
      return cutter::Transfer{std::nullopt, n};
    };
    usb.add(s);
    std::vector<std::uint8_t> job(10000, 1);
    auto r = cutter::send_usb(usb, print, job, 0x0b4d, 0x110a, std::nullopt);
    EXPECT_EQ(r.message(), "Failed while sending to the cutter after 8192 of 10000 bytes (2.3 s in): Operation timed out");
  }
  // A transfer that moves nothing without an error.
  {
    fake::Usb usb;
    fake::PrintNone print;
    auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 512);
    // Success with zero bytes has to end the send with an error, because trying again could go on
    // for ever without moving the job forward.
    s.out = [](std::size_t, std::size_t) { return cutter::Transfer{std::nullopt, 0}; };
    usb.add(s);
    const std::uint8_t one[] = {1};
    EXPECT_EQ(cutter::send_usb(usb, print, one, 0x0b4d, 0x110a, std::nullopt).message(),
              "The cutter stopped accepting data.");
  }
}

TEST(CutterSend, DeviceSelectionAndRefusals) {
  const std::uint8_t job[] = {1, 2, 3};
  // The setup function fills the bus before the send, and the name only labels a failing row.
  struct Row {
    const char* name;
    std::function<void(fake::Usb&)> setup;
    std::optional<std::string> serial;
    std::string expected;  // error sentence, or "ok"
  };
  std::vector<Row> rows = {
      {"no device", [](fake::Usb&) {}, std::nullopt, "Cutter not found. Make sure it's plugged in and powered on."},
      {"list fails", [](fake::Usb& u) { u.list_error = UsbErrorKind::NoMem; }, std::nullopt,
       "USB error: Insufficient memory"},
      {"serial differs", [](fake::Usb& u) {
         auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 64);
         // String 3 holds the serial here. One that can be read and differs from the wanted serial
         // rules the device out, and the answer is the same as for an empty bus.
         s.strings[3] = "OTHER";
         u.add(s);
       }, "WANTED", "Cutter not found. Make sure it's plugged in and powered on."},
      {"serial unreadable still chosen", [](fake::Usb& u) {
         // No serial can be read from this device. That alone does not rule it out: the vendor and
         // product ids match, so the job is sent.
         auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 64);
         u.add(s);
       }, "WANTED", "ok"},
      {"no out endpoint", [](fake::Usb& u) {
         auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 64);
         // Takes away the OUT endpoint, which the fake lists first, and leaves only the IN one, so
         // no candidate remains.
         s.config.interfaces[0].alt_settings[0].endpoints.erase(s.config.interfaces[0].alt_settings[0].endpoints.begin());
         u.add(s);
       }, std::nullopt,
       "This device has no OUT endpoint to receive data, so it cannot be driven over USB. Use Transport \u2192 "
       "Printer/driver queue or Serial instead."},
      {"open busy", [](fake::Usb& u) {
         auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 64);
         s.open_error = UsbErrorKind::Busy;
         u.add(s);
       }, std::nullopt,
       "The cutter is in use by another program. Quit Sure Cuts A Lot (or other cutter software) and try again."},
      {"claim fails", [](fake::Usb& u) {
         auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 64);
         // Errors are set per interface number. Interface 0 is the only candidate, so its failure
         // ends the send with the claim sentence.
         s.claim_errors[0] = UsbErrorKind::Io;
         u.add(s);
       }, std::nullopt, "Couldn't claim interface 0: Input/Output Error"},
      {"config unreadable", [](fake::Usb& u) {
         auto s = fake::cutter_device(0x0b4d, 0x110a, 2, 64);
         // An unreadable configuration gets its own sentence, so it is not mistaken for a device
         // without an OUT endpoint.
         s.config_error = UsbErrorKind::Io;
         u.add(s);
       }, std::nullopt, "Couldn't read the cutter's USB configuration: Input/Output Error"},
  };
  for (const auto& row : rows) {
    fake::Usb usb;
    fake::PrintNone print;
    row.setup(usb);
    auto r = cutter::send_usb(usb, print, job, 0x0b4d, 0x110a, row.serial);
    EXPECT_EQ(r.ok() ? "ok" : r.message(), row.expected) << row.name;
  }
}

// The kernel's printer-class route over a temporary sysfs tree, with a FIFO
// standing in for the device node.
struct FakeUsblp {
  fs::path root;
  FakeUsblp() {
    // The process id and the object's address keep test runs at the same time out of each other's
    // tree.
    root = fs::temp_directory_path() / ("kv-usblp-" + std::to_string(getpid()) + "-" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    // Clears what an earlier run with the same name may have left, since mkfifo fails on a path
    // that exists.
    fs::remove_all(root);
    fs::path usbdev = root / "sys/devices/pci0000:00/usb1/1-2";
    fs::create_directories(usbdev / "1-2:1.0/usbmisc/lp0");
    // As in sysfs, the ids are hexadecimal text and each value ends with a line break, which must
    // not end up in the serial.
    std::ofstream(usbdev / "idVendor") << "0483\n";
    std::ofstream(usbdev / "idProduct") << "5750\n";
    std::ofstream(usbdev / "serial") << "SN42\n";
    fs::create_directories(root / "sys/class/usbmisc/lp0");
    // The link leads to the interface directory 1-2:1.0, while the ids and the serial lie one
    // level up in the device directory. The backend therefore has to go to the parent of the
    // link's target to read them.
    fs::create_directory_symlink(usbdev / "1-2:1.0", root / "sys/class/usbmisc/lp0/device");
    fs::create_directories(root / "dev/usb");
    mkfifo((root / "dev/usb/lp0").c_str(), 0600);
  }
  ~FakeUsblp() { fs::remove_all(root); }
  std::string node() const { return (root / "dev/usb/lp0").string(); }
};

TEST(CutterSend, PrinterClassRoute) {
  FakeUsblp lp;
  // Both roots point into the temporary tree, so the machine's real printers play no part.
  auto print = cutter::usblp_backend((lp.root / "sys").string(), (lp.root / "dev").string());
  auto ports = print->enumerate();
  ASSERT_TRUE(ports.ok()) << ports.message();
  ASSERT_EQ(ports->size(), 1u);
  EXPECT_EQ((*ports)[0].path, lp.node());
  EXPECT_EQ((*ports)[0].serial, "SN42");
  EXPECT_EQ((*ports)[0].vid, 0x0483);

  std::vector<std::uint8_t> job(1500);
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<std::uint8_t>(i * 3);
  std::vector<std::uint8_t> got;
  // Opening a FIFO for reading waits until it is also opened for writing, and read gives 0 once no
  // writer is left. The loop thus collects the whole job and ends when the send closes the node.
  std::thread device([&] {
    int fd = open(lp.node().c_str(), O_RDONLY);
    std::uint8_t buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.insert(got.end(), buf, buf + n);
    close(fd);
  });
  fake::Usb usb;  // never consulted: the printer-class route wins
  // The wanted serial "nope" is not SN42, yet the job goes out: the only port with these ids is
  // accepted without a matching serial.
  auto r = cutter::send_usb(usb, *print, job, 0x0483, 0x5750, std::string("nope"));
  // The thread fills got without a lock, so it must have ended before the comparison.
  device.join();
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(got, job);
  EXPECT_EQ(r->bytes, 1500u);
  // The kernel's node hides interfaces and endpoints, so both are reported as 0 and the route's
  // name serves as the kind.
  EXPECT_EQ(r->interface, 0);
  EXPECT_EQ(r->endpoint, 0);
  EXPECT_EQ(r->kind, "usbprint");
  EXPECT_EQ(r->route, "usbprint");

  // Held by another opener: the printer-class sentence, and no libusb attempt.
  int holder = open(lp.node().c_str(), O_RDWR | O_NONBLOCK);
  // A flock lock belongs to the opened file and not to the process, so it also shuts out a second
  // opener in this same test.
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  auto busy = cutter::send_usb(usb, *print, job, 0x0483, 0x5750, std::nullopt);
  EXPECT_EQ(busy.message(), cutter::describe_usbprint_open_error(EBUSY));
  // The model query opens the same node, so it meets the same lock and must give the same sentence
  // as the send.
  auto q = cutter::query_model_usbprint(*print, lp.node(), ";RMODE;");
  EXPECT_EQ(q.message(), cutter::describe_usbprint_open_error(EBUSY));
  close(holder);
}

TEST(CutterLock, BusyWhileASendHoldsTheLock) {
  fake::Usb usb;
  fake::PrintNone print;
  auto s = fake::cutter_device(0x0483, 0x5750, 2, 64);
  s.strings = {{1, "Skycut"}, {2, "Cutter"}};
  s.reply = "MODE=C16_C24;";
  usb.add(s);
  // Stands in for a running send until the end of the test. The probe refuses with a sentence,
  // whereas the listing still names the device and only leaves out the model, although the fake
  // has a reply ready.
  std::lock_guard<std::mutex> held(cutter::USB_LOCK);
  EXPECT_EQ(cutter::probe_cutters(usb, print, "h").message(),
            "A job is being sent to the cutter. Run USB diagnostics after it finishes, since the check uses the same "
            "connection.");
  auto listed = cutter::list_cutters(usb, print, std::nullopt);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_FALSE((*listed)[0].model);
  // The lock is still held by this thread, so the check for an empty job has to come before any
  // wait for it.
  EXPECT_EQ(cutter::send_usb(usb, print, {}, 0x0483, 0x5750, std::nullopt).message(), "Nothing to send.");
}

TEST(CutterList, RecognitionAndNames) {
  fake::Usb usb;
  fake::PrintNone print;
  auto sky = fake::cutter_device(0x0483, 0x5750, 2, 64);
  sky.reply = "MODE=C16_C24;";
  usb.add(sky);
  // An empty maker or product is erased, so that the device lacks the string instead of returning
  // a blank one.
  auto generic = [](std::uint16_t vid, std::uint16_t pid, std::string product, std::string maker) {
    auto s = fake::cutter_device(vid, pid, 2, 64);
    s.strings = {{1, maker}, {2, product}};
    if (maker.empty()) s.strings.erase(1);
    if (product.empty()) s.strings.erase(2);
    return s;
  };
  usb.add(generic(0x1234, 0x0001, "Vinyl Cutter", ""));
  usb.add(generic(0x1234, 0x0002, "", "roland dg"));
  usb.add(generic(0x1234, 0x0003, "Graphics Tablet", ""));
  auto hub = generic(0x1234, 0x0004, "Cutter Hub", "");
  // Class 9 marks a USB hub, which is left out even though its product name contains "Cutter".
  hub.desc.device_class = 9;
  usb.add(hub);
  usb.add(generic(0x0000, 0x0005, "Cutter", ""));
  auto unnamed = generic(0x0b4d, 0x110a, "", "PLOTTERS INC");
  usb.add(unnamed);

  auto listed = cutter::list_cutters(usb, print, std::nullopt);
  ASSERT_TRUE(listed.ok()) << listed.message();
  // Seven devices were added. The tablet has no cutter-like name, the hub is ruled out by its
  // class, and the last exclusion is the device with vendor id 0. The second Roland-style entry is
  // recognised by its maker string, whatever its case.
  ASSERT_EQ(listed->size(), 4u);
  const auto& c = (*listed)[0];
  EXPECT_EQ(c.profile_id, "skycut-c");
  // Several machines share the ids 0483:5750, so the profile is a guess, and the others it could
  // be are listed beside it.
  EXPECT_FALSE(c.profile_certain);
  EXPECT_EQ(c.model, "C16_C24");
  EXPECT_EQ(c.also, (std::vector<std::string>{"Starcraft SOLO", "Siser Romeo", "Siser Juliet"}));
  EXPECT_EQ((*listed)[1].name, "Vinyl Cutter");
  EXPECT_FALSE((*listed)[1].profile_id);
  // Without a product string the name is made from the ids, each padded to four hexadecimal
  // digits, even if a maker is known.
  EXPECT_EQ((*listed)[2].name, "Cutter 1234:0002");
  EXPECT_EQ((*listed)[3].name, "Cutter 0b4d:110a");

  // Naming one of the profiles that share these ids settles the doubt: it becomes certain and the
  // list of others is empty.
  auto preferred = cutter::list_cutters(usb, print, std::string("siser-romeo"));
  ASSERT_TRUE(preferred.ok());
  EXPECT_EQ((*preferred)[0].profile_id, "siser-romeo");
  EXPECT_TRUE((*preferred)[0].profile_certain);
  EXPECT_TRUE((*preferred)[0].also.empty());
}

TEST(CutterList, PortsMergeIntoDevicesOrStandAlone) {
  fake::Usb usb;
  fake::PrintNone print;
  auto sky = fake::cutter_device(0x0483, 0x5750, 2, 64);
  // Replaces all strings, so the serial is the only one left to match against the ports.
  sky.strings = {{3, "SN1"}};
  usb.add(sky);
  // One device and three ports give two entries. The first port has the device's ids and serial
  // and merges into it; the second differs in its serial and stands alone.
  print.ports = {{"/dev/usb/lp0", std::string("SN1"), 0x0483, 0x5750},
                 {"/dev/usb/lp1", std::string("SN2"), 0x0483, 0x5750},
                 {"/dev/usb/lp2", std::nullopt, 0x1111, 0x2222}};  // no profile claims these ids
  auto listed = cutter::list_cutters(usb, print, std::nullopt);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].serial, "SN1");
  EXPECT_EQ((*listed)[1].serial, "SN2");
  // The port-only entry was queried through its (unopenable) path: no model.
  EXPECT_FALSE((*listed)[1].model);
}

TEST(CutterProbe, ReportText) {
  {
    fake::Usb usb;
    fake::PrintNone print;
    auto report = cutter::probe_cutters(usb, print, "Korvantile 1.2.9 on linux x86_64");
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(*report,
              "Korvantile 1.2.9 on linux x86_64\n"
              "\n--- USB printer-class devices ---\n"
              "none (the cutter is not bound to usblp on this machine: no /dev/usb/lp* node)\n"
              "\nNo cutter-like USB device found. Check the cable and that the machine is powered on; if the vendor's "
              "own software can see it and this cannot, say so in the report. That is a useful difference.");
  }
  {
    fake::Usb usb;
    fake::PrintNone print;
    auto sky = fake::cutter_device(0x0483, 0x5750, 2, 64);
    // String 3 is missing here, which the report shows as a serial that is not readable.
    sky.strings = {{1, "STM"}, {2, "Sky Cutter"}};
    sky.reply = "MODE=C16_C24;";
    usb.add(sky);
    // No listed device has these ids and no profile is shown for them, yet the report prints the
    // port, while a listing leaves out ports it cannot place.
    print.ports = {{"/dev/usb/lp0", std::nullopt, 0x9999, 0x0001}};
    auto report = cutter::probe_cutters(usb, print, "Korvantile 1.2.9 on linux x86_64");
    ASSERT_TRUE(report.ok());
    // The whole text is compared, so the order of the sections, the padding of the labels and the
    // final line break all count.
    EXPECT_EQ(*report,
              "Korvantile 1.2.9 on linux x86_64\n"
              "\n--- 0483:5750 bus 1 addr 4 ---\n"
              "product      : Sky Cutter\n"
              "manufacturer : STM\n"
              "serial       : (not readable)\n"
              "profile      : Skycut C series (skycut-c)\n"
              "device class : 0\n"
              "model query  : ;RMODE; \u2192 \"MODE=C16_C24;\" = model C16_C24\n"
              "open         : ok\n"
              "interface 0  : class 7/1/2\n"
              "  endpoint 0x01 Bulk Out max 64\n"
              "  endpoint 0x81 Bulk In max 64\n"
              "  claim 0     : ok\n"
              "candidates   : interface 0 endpoint 0x01 (bulk)\n"
              "\n--- USB printer-class devices ---\n"
              "9999:0001 serial (none) path /dev/usb/lp0\n");
  }
}

TEST(CutterQuery, LibusbRouteTimeoutsAndInterfaces) {
  // IN endpoint only on interface 1: both interfaces are claimed and released.
  fake::Usb usb;
  // The last argument leaves out the IN endpoint, so interface 0 can only send.
  auto s = fake::cutter_device(0x0483, 0x5750, 2, 64, false);
  cutter::AltSetting in1{1, 255, 0, 0, {{0x82, 3, 64}}};
  s.config.interfaces.push_back({{in1}});
  s.reply = "ABC";
  s.reply_error = UsbErrorKind::Timeout;  // interrupt read that timed out: empty answer
  auto dev = usb.add(s);
  // The question goes out through interface 0 and the answer is read from interface 1, so both
  // must be claimed first and both given back afterwards.
  auto answer = cutter::query_model_libusb(*dev, ";RMODE;");
  ASSERT_TRUE(answer.ok()) << answer.message();
  EXPECT_EQ(*answer, "");
  EXPECT_EQ(dev->log.claimed, (std::vector<std::uint8_t>{0, 1}));
  EXPECT_EQ(dev->log.released, (std::vector<std::uint8_t>{0, 1}));

  // A bulk IN that timed out after some bytes keeps them; 300 bytes give 256.
  fake::Usb usb2;
  auto s2 = fake::cutter_device(0x0483, 0x5750, 2, 64);
  s2.reply = std::string(300, 'x');
  auto dev2 = usb2.add(s2);
  EXPECT_EQ(cutter::query_model_libusb(*dev2, "?")->size(), 256u);
  fake::Usb usb3;
  auto s3 = fake::cutter_device(0x0483, 0x5750, 2, 64);
  s3.reply = "MODE=";
  // As with sending, a time-out on a bulk endpoint keeps the bytes that arrived, while on the
  // interrupt endpoint above "ABC" was dropped.
  s3.reply_error = UsbErrorKind::Timeout;
  auto dev3 = usb3.add(s3);
  EXPECT_EQ(*cutter::query_model_libusb(*dev3, "?"), "MODE=");
  fake::Usb usb4;
  auto dev4 = usb4.add(fake::cutter_device(0x0483, 0x5750, 2, 64, false));
  // With nowhere to read from, the query fails outright, which keeps this case apart from a device
  // that stays silent and gives an empty answer.
  EXPECT_EQ(cutter::query_model_libusb(*dev4, "?").message(), "no IN endpoint");
}

}  // namespace
