// Printing against a real print server: the private cupsd that the ctest
// fixture starts (KV_CUPS_DIR names its folder). Without it these skip.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/print/print.h"
#include "app/print/print_json.h"
#include "testdir.h"

namespace {

// An unset variable and one set to nothing both give an empty string, and both make the tests
// skip.
std::string server_dir() {
  const char* d = std::getenv("KV_CUPS_DIR");
  return d ? d : "";
}

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would go on. Use it as the first statement of a test.
#define REQUIRE_SERVER() \
  if (server_dir().empty()) GTEST_SKIP() << "no private print server (run through ctest)"

// Builds an opaque one-colour RGBA image of w by h pixels in three steps: raw rows, a zlib stream
// around them, then the PNG chunks.
std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h) {
  // A tiny writer is enough: stored (uncompressed) deflate blocks.
  std::string raw;
  for (std::uint32_t y = 0; y < h; ++y) {
    // Each row starts with a filter byte, 0 for "no filter", so a row takes 1 + 4 * w bytes.
    raw += '\0';
    for (std::uint32_t x = 0; x < w; ++x) raw += std::string("\xc8\x64\x32\xff", 4);
  }
  auto be32 = [](std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  // The CRC-32 that PNG uses, one bit at a time. The term 0u - (c & 1u) is all ones when the low
  // bit is set and zero otherwise, so the polynomial is applied without a branch.
  auto crc = [](const std::string& d) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : d) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  std::string z = "\x78\x01";
  // Adler-32 over the uncompressed bytes. The second sum uses the already updated first one, so
  // the order of the two assignments matters.
  std::uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) a = (a + ch) % 65521, b = (b + a) % 65521;
  // A stored block has a 16-bit length, so it holds at most 65535 bytes. For 1000 x 500 pixels the
  // raw data is 500 * 4001 = 2000500 bytes: 30 full blocks and a last one of 34450. The "off == 0"
  // part lets an empty image still get its one final block.
  for (std::size_t off = 0; off < raw.size() || off == 0; off += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - off);
    // Bit 0 marks the last block and the zero type bits mean "stored". A decoder would read on
    // past the data if no block had it set.
    z += static_cast<char>(off + n >= raw.size() ? 1 : 0);
    // The length goes out low byte first, followed by its complement, unlike the big-endian
    // numbers in the rest of the file.
    z += static_cast<char>(n & 0xff), z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xff), z += static_cast<char>((~n >> 8) & 0xff);
    z += raw.substr(off, n);
    if (off + n >= raw.size()) break;
  }
  be32(z, (b << 16) | a);
  std::string out = "\x89PNG\r\n\x1a\n";
  // The length field counts the data alone, while the CRC covers the type and the data together.
  auto chunk = [&](const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::string td = std::string(type, 4) + data;
    out += td;
    be32(out, crc(td));
  };
  std::string ihdr;
  be32(ihdr, w), be32(ihdr, h);
  // Bit depth 8 and colour type 6 (RGBA), then three zero bytes. The explicit length is needed
  // because the literal contains NULs and would otherwise be cut after two bytes.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", "");
  return {out.begin(), out.end()};
}

// The newest job of a queue, once the server has finished it.
struct JobInfo {
  // Stays 0 when no finished job was found, including when the connection failed.
  int id = 0;
  std::string title;
  int copies = 0;
  std::string sides, color_mode, media;
};
// Polls up to 100 times with 50 ms between tries, so a queue without a finished job costs about
// five seconds. Waiting for the end of the job also means that its output file can be read
// afterwards.
JobInfo last_job(const std::string& queue) {
  JobInfo info;
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  for (int tries = 0; tries < 100 && http; ++tries) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int id = 0;
    bool done = false;
    // The highest id is taken as the newest job, whatever order the list has. States from
    // "canceled" upwards are final, so cancelled and aborted jobs count as done just like
    // completed ones.
    for (int i = 0; i < n; ++i)
      if (jobs[i].id > id) id = jobs[i].id, done = jobs[i].state >= IPP_JSTATE_CANCELED, info.title = jobs[i].title;
    cupsFreeJobs(n, jobs);
    if (id && done) {
      info.id = id;
      // The job list does not carry copies, sides, colour mode or media, so they need a request of
      // their own.
      ipp_t* req = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
      ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                   ("ipp://localhost/jobs/" + std::to_string(id)).c_str());
      // cupsDoRequest frees the request. The response belongs to the caller and is deleted below,
      // once its strings have been copied out.
      ipp_t* resp = cupsDoRequest(http, req, "/");
      auto text = [&](const char* name) {
        ipp_attribute_t* a = ippFindAttribute(resp, name, IPP_TAG_ZERO);
        const char* s = a ? ippGetString(a, 0, nullptr) : nullptr;
        return std::string(s ? s : "");
      };
      if (ipp_attribute_t* a = ippFindAttribute(resp, "copies", IPP_TAG_INTEGER)) info.copies = ippGetInteger(a, 0);
      info.sides = text("sides");
      info.color_mode = text("print-color-mode");
      info.media = text("media");
      ippDelete(resp);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (http) httpClose(http);
  return info;
}

// Returns what the command writes to standard output. A tool that is not installed gives an empty
// string, which then fails the caller's search instead of skipping the test.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::string output_of(const std::string& queue) { return server_dir() + "/out/" + queue + ".out"; }

TEST(PrintServer, ListsTheDefaultQueueFirst) {
  REQUIRE_SERVER();
  auto list = print::list_printers();
  ASSERT_TRUE(list) << list.message();
  ASSERT_GE(list->size(), 5u);
  // The name would sort last, so its first place can only come from its being the default.
  EXPECT_EQ((*list)[0].name, "zz-default");
  EXPECT_TRUE((*list)[0].is_default);
  for (std::size_t i = 1; i < list->size(); ++i) EXPECT_FALSE((*list)[i].is_default) << (*list)[i].name;
}

TEST(PrintServer, CapabilitiesMarginsAndOptions) {
  REQUIRE_SERVER();
  const auto caps = print::printer_capabilities("kv-pdf");
  EXPECT_TRUE(caps.installed);
  EXPECT_EQ(caps.source, print::OptionSource::ipp);
  EXPECT_EQ(caps.resolution_dpi, 1200.0);
  EXPECT_EQ(caps.current_paper, "Letter");
  const print::Paper* letter = print::find_paper(caps.papers, "letter");
  ASSERT_TRUE(letter);
  // 6.35 mm is 18 pt: 18 / 72 * 25.4.
  EXPECT_DOUBLE_EQ(letter->left, 6.35);
  EXPECT_DOUBLE_EQ(letter->right, 6.35);
  EXPECT_DOUBLE_EQ(letter->top, 0);
  EXPECT_DOUBLE_EQ(letter->bottom, 0);
  int borderless = 0;
  for (const auto& p : caps.papers) borderless += p.borderless;
  EXPECT_EQ(borderless, 1);  // the postcard

  // A blank name is not an error: the answer keeps the name as given and reports an uninstalled
  // printer with nothing known.
  EXPECT_EQ(json::to_json_compact(print::printer_capabilities("   ")),
            R"({"printer":"   ","installed":false,"papers":[],"current_paper":null,"resolution_dpi":null,"source":"unknown"})");
  // The paper name is matched after trimming and without regard to case.
  auto margins = print::printer_margins("kv-pdf", std::string(" a4 "));
  ASSERT_TRUE(margins);
  EXPECT_DOUBLE_EQ(margins->left, 4.23);
  EXPECT_FALSE(print::printer_margins("nosuch", std::nullopt));

  // The fixture file ends with a newline and the compact JSON does not.
  EXPECT_EQ(json::to_json_compact(print::printer_options("kv-pdf")) + "\n",
            slurp(std::string(KV_FIXTURES) + "/print/kv-pdf-options.json"));
  EXPECT_TRUE(print::printer_options("kv-mono").empty());
  EXPECT_TRUE(print::printer_options("").empty());
}

TEST(PrintServer, RawJobsReachTheQueueUntouched) {
  REQUIRE_SERVER();
  TestDir home;
  // The print log goes under HOME, so pointing it at a temporary folder keeps the real one
  // untouched and gives the test an empty start.
  ScopedEnv env("HOME", home.path.c_str());
  // The bytes are ASCII for "IN;", which must come out of the queue unchanged.
  ASSERT_TRUE(print::send_to_print_queue(std::vector<std::uint8_t>{73, 78, 59}, "kv-raw"));
  const JobInfo job = last_job("kv-raw");
  EXPECT_EQ(job.title, "Korvantile job");
  // Read only after last_job has seen the job finish; earlier the file could be missing or
  // incomplete.
  EXPECT_EQ(slurp(output_of("kv-raw")), "IN;");
  EXPECT_FALSE(std::filesystem::exists(home / "Pelmorastix_print.log"));

  auto rejected = print::send_to_print_queue(std::vector<std::uint8_t>{1}, "kv-reject");
  EXPECT_EQ(rejected.message().rfind("StartDocPrinter failed: ", 0), 0u) << rejected.message();
  auto unknown = print::send_to_print_queue(std::vector<std::uint8_t>{1}, "nosuch");
  EXPECT_EQ(unknown.message().rfind("Couldn't open printer 'nosuch': ", 0), 0u) << unknown.message();
  EXPECT_EQ(unknown.message().substr(unknown.message().size() - 12), "(0x00000406)");
  // With both data and queue empty, the complaint about the data wins.
  EXPECT_EQ(print::send_to_print_queue({}, "").message(), "Nothing to send.");
  EXPECT_EQ(print::send_to_print_queue(std::vector<std::uint8_t>{1}, "").message(), "No print queue selected.");
}

TEST(PrintServer, PrintsAFittedPageWithTheDialogsOptions) {
  REQUIRE_SERVER();
  TestDir home;
  ScopedEnv env("HOME", home.path.c_str());
  print::PrintRequest req;
  req.png = png(1000, 500);
  req.printer = "kv-pdf";
  // Far above the limit on purpose: the job must arrive with 32767 copies.
  req.copies = 100000;
  // The labels as the dialog shows them. The server must see their IPP values, such as "Long edge"
  // as two-sided-long-edge and "Grayscale" as monochrome.
  req.options = {{"Resolution", "600 dpi"}, {"Duplex", "Long edge"}, {"ColorModel", "Grayscale"}};
  auto st = print::print_image(req);
  ASSERT_TRUE(st) << st.message();
  const JobInfo job = last_job("kv-pdf");
  EXPECT_EQ(job.title, "Korvantile");
  EXPECT_EQ(job.copies, 32767);
  EXPECT_EQ(job.sides, "two-sided-long-edge");
  EXPECT_EQ(job.color_mode, "monochrome");
  const std::string log = slurp(home / "Pelmorastix_print.log");
  EXPECT_NE(log.find("] win print_image: printer=kv-pdf png_len=" + std::to_string(req.png.size()) +
                     " placement=Fit orientation=Portrait\n"),
            std::string::npos)
      << log;
  // At 600 dpi the printable area is 4800 x 6600 dots. The width limits the scale to 4800 / 1000 =
  // 4.8, the height becomes 2400, and centring leaves (6600 - 2400) / 2 = 2100 above.
  EXPECT_NE(log.find("] win render_job: raster=1000x500 -> dest=(0,2100) 4800x2400 dots\n"), std::string::npos)
      << log;
  EXPECT_NE(run("pdfinfo " + output_of("kv-pdf")).find("612 x 792 pts"), std::string::npos);
  // The image must still have its own 1000 x 500 pixels in the PDF: it is scaled by placement, not
  // resampled to dots.
  const std::string images = run("pdfimages -list " + output_of("kv-pdf"));
  EXPECT_NE(images.find(" 1000   500 "), std::string::npos) << images;

  req.options = {{"PageSize", "A4"}};
  req.copies.reset();
  ASSERT_TRUE(print::print_image(req));
  EXPECT_EQ(last_job("kv-pdf").media, "iso_a4_210x297mm");
}

TEST(PrintServer, ErrorsInOrderAndNoJobLeftBehind) {
  REQUIRE_SERVER();
  TestDir home;
  ScopedEnv env("HOME", home.path.c_str());
  // One request is changed step by step, so that each check is the first to fail. The order of the
  // steps follows the order of the checks in print_image.
  print::PrintRequest req;
  req.printer = "kv-pdf";
  EXPECT_EQ(print::print_image(req).message(), "Nothing to print.");
  // These bytes are no PNG either, yet the missing scale is reported, so that check comes before
  // decoding.
  req.png = {1, 2, 3};
  req.exact = true;
  EXPECT_EQ(print::print_image(req).message(),
            "Printing at actual size needs to know the raster's scale, and none was given.");
  req.exact.reset();
  req.png = {'a', 'b', 'c'};
  EXPECT_EQ(print::print_image(req).message().rfind("Could not read the print image: ", 0), 0u);
  req.png = png(10, 10);
  req.doc_json = "{not a project";
  req.render_scale = 1;
  req.reg_marks = zarvik_plot::RegMarkOptions{};
  req.reg_marks->enabled = true;
  // A job left behind would have a higher id, so an equal id afterwards shows that the failed
  // print left none.
  const int before = last_job("kv-pdf").id;
  auto st = print::print_image(req);
  EXPECT_FALSE(st);
  EXPECT_EQ(last_job("kv-pdf").id, before);
  req.doc_json.reset();
  req.printer = "kv-reject";
  EXPECT_EQ(print::print_image(req).message(), "StartDoc failed.");
  req.printer = "nosuch";
  EXPECT_EQ(print::print_image(req).message(), "Could not open the selected printer.");
}

}  // namespace
