/*
 * Pins how a machine profile is read from TOML text: what is required, what may be left out, which
 * types and spellings are accepted and what values result. Most tests join a fixed header with a
 * language table and a small addition, then pass the text to read_profile. Larger tables check
 * only whether a text reads, while the other tests look into the resulting profile. Reading is
 * about form and not about meaning, so a text with an unsupported schema number still reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "zarvik-plot/profile.h"

using namespace profile;

namespace {

// The required root keys. In TOML a root key must stand before the first table header, so this
// part comes first and further root keys go directly after it.
const std::string kRoot = "schema = 1\nid = \"t\"\nbrand = \"B\"\nmodel = \"M\"\n";
const std::string kGcode = "[language]\nkind = \"gcode\"\n";
// The tokens an hpgl language must have; the others have defaults or stay unset. The replacements
// in the tests below search for "pen_cut = 0" and the header line, so their spelling here matters.
const std::string kTokens =
    "header = \"IN;\"\nfooter = \"@;\"\nmove_up = \"U{x},{y};\"\n"
    "move_down = \"D{x},{y};\"\npen_cut = 0\npen_draw = 1\n";
// Built from kTokens, which has to be defined above it because globals in one source file are
// initialised in order. The text ends inside the language table, so lines appended to it become
// language keys.
const std::string kHpgl = "[language]\nkind = \"hpgl\"\n" + kTokens;

// A gcode text with `extra` appended (a table of its own, usually).
std::string gcode_with(const std::string& extra) { return kRoot + kGcode + extra; }
// An hpgl text whose language table gets `extra` lines.
std::string hpgl_with(const std::string& extra) { return kRoot + kHpgl + extra; }

// On failure the test is marked as failed with the message and the text, and an empty profile is
// returned, so callers can go on without dereferencing an error.
MachineProfile read_ok(const std::string& text) {
  auto r = read_profile(text);
  EXPECT_TRUE(r.ok()) << r.message() << "\n" << text;
  return r.ok() ? std::move(r).value() : MachineProfile{};
}

}  // namespace

TEST(ProfileRead, MinimalGcodeTextTakesEveryDefault) {
  const MachineProfile p = read_ok(kRoot + kGcode);
  EXPECT_EQ(p.schema, 1u);
  EXPECT_EQ(p.id, "t");
  // A profile that says nothing about its verification counts as unverified.
  EXPECT_EQ(p.verification.status, VerifiedStatus::unverified);
  EXPECT_EQ(p.verification.note, "");
  EXPECT_TRUE(p.detect.usb.empty());
  EXPECT_TRUE(p.detect.keywords.empty());
  EXPECT_TRUE(p.detect.models.empty());
  EXPECT_FALSE(p.detect.model_query);
  EXPECT_FALSE(p.detect.model_reply);
  EXPECT_EQ(p.transport.preferred, TransportKind::usb);
  EXPECT_FALSE(p.transport.port);
  EXPECT_FALSE(p.transport.baud);
  EXPECT_FALSE(p.media.max_width_mm);
  EXPECT_FALSE(p.media.max_length_mm);
  EXPECT_FALSE(p.limits.force);
  EXPECT_FALSE(p.limits.speed);
  // These are optionals, so the check is that no value is held. That keeps a profile which states
  // nothing apart from one which states flip_y = false.
  EXPECT_FALSE(p.defaults.units || p.defaults.rotate || p.defaults.cut_mode ||
               p.defaults.flip_y || p.defaults.flip_x);
  EXPECT_FALSE(p.capabilities.print_and_cut);
  EXPECT_TRUE(p.capabilities.heads.empty());
  EXPECT_EQ(language_kind(p.language), LanguageKind::gcode);
}

TEST(ProfileRead, HpglTokenDefaults) {
  const MachineProfile p = read_ok(kRoot + kHpgl);
  const HpglTokens* t = hpgl_tokens(p);
  // The pointer can be null, so the test stops here before reading through it.
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->separator, "");
  EXPECT_FALSE(t->batch_draws);
  EXPECT_EQ(t->coord_separator, ",");
  // Unset tokens stay empty optionals instead of getting a default command text.
  EXPECT_FALSE(t->home || t->tool_select || t->force || t->speed);
  EXPECT_EQ(t->pen_cut, 0);
  EXPECT_EQ(t->pen_draw, 1);
}

// Whether a text reads at all: kinds, widths, required keys and spellings.
TEST(ProfileRead, AcceptsAndRefusesWholeTexts) {
  struct Row {
    const char* name;
    std::string text;
    bool reads;
  };
  // Left open after "pid = " so that a row supplies the number and the closing brackets.
  const std::string usb = "[detect]\nusb = [{ vid = 0x0483, pid = ";
  // Integers take no float, not even 1.0, and must fit their field: pen_cut and tool end at 255,
  // port and pid at 65535. An enumeration is an exact lowercase word, or a table with that word as
  // its one key and an empty table as its value. Unknown keys are skipped whatever they contain,
  // and a gcode language skips all but its kind, so header = 1 passes there. The replacements
  // overwrite 11 characters for "pen_cut = 0" and 14 for the header line. Rows that set language
  // or limits as plain values put them before any table header.
  const Row rows[] = {
      {"syntax error", kRoot + "[language\nkind = \"gcode\"\n", false},
      {"key given twice", kRoot + "id = \"u\"\n" + kGcode, false},
      {"no language", kRoot, false},
      {"language as a string", kRoot + "language = \"gcode\"\n", false},
      {"no schema", "id = \"t\"\nbrand = \"B\"\nmodel = \"M\"\n" + kGcode, false},
      {"capital S schema is foreign, so schema is missing",
       "Schema = 1\nid = \"t\"\nbrand = \"B\"\nmodel = \"M\"\n" + kGcode, false},
      {"no model", "schema = 1\nid = \"t\"\nbrand = \"B\"\n" + kGcode, false},
      {"schema as a float", "schema = 1.0\nid = \"t\"\nbrand = \"B\"\nmodel = \"M\"\n" + kGcode,
       false},
      {"schema negative", "schema = -1\nid = \"t\"\nbrand = \"B\"\nmodel = \"M\"\n" + kGcode,
       false},
      {"id as a date", "schema = 1\nid = 2024-01-01\nbrand = \"B\"\nmodel = \"M\"\n" + kGcode,
       false},
      {"schema 2 reads (validation refuses it)",
       "schema = 2\nid = \"t\"\nbrand = \"B\"\nmodel = \"M\"\n" + kGcode, true},
      {"kind missing", kRoot + "[language]\nheader = \"IN;\"\n", false},
      {"kind in capitals", kRoot + "[language]\nkind = \"HPGL\"\n" + kTokens, false},
      {"kind G-code", kRoot + "[language]\nkind = \"G-code\"\n", false},
      {"kind as an integer", kRoot + "[language]\nkind = 1\n", false},
      {"kind after the tokens", kRoot + "[language]\n" + kTokens + "kind = \"hpgl\"\n", true},
      {"gcode drops every other key", kRoot + "[language]\nkind = \"gcode\"\nheader = 1\n", true},
      {"hpgl without pen_draw",
       kRoot + "[language]\nkind = \"hpgl\"\nheader = \"IN;\"\nfooter = \"@;\"\n"
               "move_up = \"U{x},{y};\"\nmove_down = \"D{x},{y};\"\npen_cut = 0\n",
       false},
      {"pen_cut 255", kRoot + "[language]\nkind = \"hpgl\"\n" +
                          std::string(kTokens).replace(kTokens.find("pen_cut = 0"), 11,
                                                       "pen_cut = 255"),
       true},
      {"pen_cut 256", hpgl_with("").replace(hpgl_with("").find("pen_cut = 0"), 11, "pen_cut = 256"),
       false},
      {"pen_cut -1", hpgl_with("").replace(hpgl_with("").find("pen_cut = 0"), 11, "pen_cut = -1"),
       false},
      {"pen_cut 1.0", hpgl_with("").replace(hpgl_with("").find("pen_cut = 0"), 11, "pen_cut = 1.0"),
       false},
      {"pen_cut as a string",
       hpgl_with("").replace(hpgl_with("").find("pen_cut = 0"), 11, "pen_cut = \"0\""), false},
      {"header as an integer",
       hpgl_with("").replace(hpgl_with("").find("header = \"IN;\""), 14, "header = 1"), false},
      {"batch_draws as a string", hpgl_with("batch_draws = \"false\"\n"), false},
      {"batch_draws as an integer", hpgl_with("batch_draws = 1\n"), false},
      {"unknown token key with a nested table", hpgl_with("[language.extra]\nx = [1, {a = 2}]\n"),
       true},
      {"vid and pid in hexadecimal", gcode_with(usb + "0x5750 }]\n"), true},
      {"pid 65535", gcode_with(usb + "65535 }]\n"), true},
      {"pid 65536", gcode_with(usb + "65536 }]\n"), false},
      {"pid -1", gcode_with(usb + "-1 }]\n"), false},
      {"pid as a string", gcode_with(usb + "\"0x5750\" }]\n"), false},
      {"usb id without pid", gcode_with("[detect]\nusb = [{ vid = 1 }]\n"), false},
      {"usb id as an array of two", gcode_with("[detect]\nusb = [[0x0483, 0x5750]]\n"), true},
      {"usb id as an array of one", gcode_with("[detect]\nusb = [[0x0483]]\n"), false},
      {"keywords as one string", gcode_with("[detect]\nkeywords = \"SKY\"\n"), false},
      {"keywords empty", gcode_with("[detect]\nkeywords = []\n"), true},
      {"baud 115200", gcode_with("[transport]\nbaud = 115200\n"), true},
      {"baud 115200.0", gcode_with("[transport]\nbaud = 115200.0\n"), false},
      {"port 70000", gcode_with("[transport]\nport = 70000\n"), false},
      {"preferred wifi", gcode_with("[transport]\npreferred = \"wifi\"\n"), true},
      {"preferred Wi-Fi", gcode_with("[transport]\npreferred = \"Wi-Fi\"\n"), false},
      {"preferred tcp", gcode_with("[transport]\npreferred = \"tcp\"\n"), false},
      {"preferred in capitals", gcode_with("[transport]\npreferred = \"USB\"\n"), false},
      {"preferred as an array of one word", gcode_with("[transport]\npreferred = [\"usb\"]\n"),
       false},
      {"preferred as a one-key table", gcode_with("[transport]\npreferred = { wifi = {} }\n"),
       true},
      {"one-key table whose value is not empty",
       gcode_with("[transport]\npreferred = { wifi = { a = 1 } }\n"), false},
      {"one-key table whose value is a number",
       gcode_with("[transport]\npreferred = { wifi = 1 }\n"), false},
      {"enumeration table with two keys",
       gcode_with("[transport]\npreferred = { wifi = {}, usb = {} }\n"), false},
      {"status verified", gcode_with("[verification]\nstatus = \"verified\"\n"), false},
      {"status Hardware", gcode_with("[verification]\nstatus = \"Hardware\"\n"), false},
      {"range without max", gcode_with("[limits]\nforce = { min = 1 }\n"), false},
      {"range with a string min", gcode_with("[limits]\nforce = { min = \"1\", max = 2 }\n"),
       false},
      {"range with a foreign key", gcode_with("[limits]\nforce = { min = 1, max = 2, step = 1 }\n"),
       true},
      {"limits as a string", kRoot + "limits = \"none\"\n" + kGcode, false},
      {"units millimetres", gcode_with("[defaults]\nunits = \"millimetres\"\n"), false},
      {"units MM", gcode_with("[defaults]\nunits = \"MM\"\n"), false},
      {"rotate CW90", gcode_with("[defaults]\nrotate = \"CW90\"\n"), false},
      {"rotate cw 90", gcode_with("[defaults]\nrotate = \"cw 90\"\n"), false},
      {"rotate 90", gcode_with("[defaults]\nrotate = 90\n"), false},
      {"cut_mode centre", gcode_with("[defaults]\ncut_mode = \"centre\"\n"), false},
      {"cut_mode Center", gcode_with("[defaults]\ncut_mode = \"Center\"\n"), false},
      {"print_and_cut other word", gcode_with("[capabilities]\nprint_and_cut = \"camera\"\n"),
       false},
      {"head without tool", gcode_with("[[capabilities.heads]]\nlabel = \"Left\"\n"), false},
      {"head tool 256", gcode_with("[[capabilities.heads]]\nlabel = \"L\"\ntool = 256\n"), false},
      {"foreign table with nested tables and arrays",
       gcode_with("[extra]\na = [1, 2]\n[extra.deeper]\nb = { c = 1 }\n[[extra.list]]\nd = 1\n"),
       true},
      {"media as an array in key order", kRoot + "media = [300, 1000.5]\n" + kGcode, true},
  };
  // EXPECT lets the remaining rows run after a mismatch. The reader's message is added only when a
  // text was refused, since a successful result has none to show.
  for (const auto& row : rows) {
    auto r = read_profile(row.text);
    EXPECT_EQ(r.ok(), row.reads) << row.name << (r.ok() ? "" : ": " + r.message());
  }
}

TEST(ProfileRead, ConvertsValues) {
  // Uses the less common notations on purpose: hexadecimal and binary integers, a digit separator
  // in baud, an array in place of a usb table, and a table in place of the rotate word.
  const MachineProfile p = read_ok(
      kRoot + kGcode +
      "[detect]\nusb = [{ vid = 0x0483, pid = 0x5750 }, [1, 2, 99]]\n"
      "[transport]\npreferred = \"serial\"\nport = 65535\nbaud = 115_200\n"
      "[media]\nmax_width_mm = 300\n"
      "[limits]\nforce = { min = 1, max = 160 }\nspeed = { min = 1.5, max = 13 }\n"
      "[defaults]\nunits = \"millimeters\"\nrotate = { cw270 = {} }\ncut_mode = \"knifepoint\"\n"
      "flip_x = false\n"
      "[[capabilities.heads]]\nlabel = \"Left\"\ntool = 0\n"
      "[[capabilities.heads]]\nlabel = \"Right\"\ntool = 0b1\n");
  ASSERT_EQ(p.detect.usb.size(), 2u);
  // 0x0483 is 4 * 256 + 131 = 1155.
  EXPECT_EQ(p.detect.usb[0].vid, 1155);
  EXPECT_EQ(p.detect.usb[0].pid, 22352);
  // The second id came as [1, 2, 99]: elements are taken in field order and the surplus 99 is
  // ignored here, unlike in the language array, which refuses extra elements.
  EXPECT_EQ(p.detect.usb[1].vid, 1);
  EXPECT_EQ(p.detect.usb[1].pid, 2);
  EXPECT_EQ(p.transport.preferred, TransportKind::serial);
  // The highest port that fits in 16 bits.
  EXPECT_EQ(p.transport.port, 65535);
  EXPECT_EQ(p.transport.baud, 115200u);
  // Written as the integer 300; floating-point fields accept integers, although integer fields
  // refuse floats.
  EXPECT_EQ(p.media.max_width_mm, 300.0);
  EXPECT_FALSE(p.media.max_length_mm);
  ASSERT_TRUE(p.limits.force && p.limits.speed);
  EXPECT_EQ(p.limits.force->min, 1.0);
  EXPECT_EQ(p.limits.force->max, 160.0);
  EXPECT_EQ(p.limits.speed->min, 1.5);
  EXPECT_EQ(p.defaults.units, Units::mm);
  EXPECT_EQ(p.defaults.rotate, Rotate::cw270);
  EXPECT_EQ(p.defaults.cut_mode, CutMode::knifepoint);
  // flip_y was not given, so this checks for an empty optional; flip_x was given as false, so the
  // next line compares a value that is present.
  EXPECT_FALSE(p.defaults.flip_y);
  EXPECT_EQ(p.defaults.flip_x, false);
  ASSERT_EQ(p.capabilities.heads.size(), 2u);
  EXPECT_EQ(p.capabilities.heads[0].label, "Left");
  EXPECT_EQ(p.capabilities.heads[1].label, "Right");
  EXPECT_EQ(p.capabilities.heads[1].tool, 1);
}

TEST(ProfileRead, UnitSpellings) {
  // Six spellings lead to two units. They are matched exactly, so "MM" and "millimetres" are
  // refused in the table above.
  const std::pair<const char*, Units> rows[] = {
      {"mm", Units::mm},   {"millimeter", Units::mm}, {"millimeters", Units::mm},
      {"inch", Units::inch}, {"in", Units::inch},     {"inches", Units::inch}};
  for (const auto& [text, units] : rows)
    EXPECT_EQ(read_ok(gcode_with("[defaults]\nunits = \"" + std::string(text) + "\"\n"))
                  .defaults.units,
              units)
        << text;
}

TEST(ProfileRead, EmptyCapabilitiesReadsAsAbsent) {
  // A table header with no keys must not fail for missing content, and must give the same result
  // as leaving the table out.
  const MachineProfile p = read_ok(gcode_with("[capabilities]\n"));
  EXPECT_FALSE(p.capabilities.print_and_cut);
  EXPECT_TRUE(p.capabilities.heads.empty());
}

TEST(ProfileRead, TokensReadExactly) {
  // The header is in single quotes, where TOML keeps a backslash and an n as two characters. The
  // separator is in double quotes and becomes a real line break.
  const MachineProfile p = read_ok(
      kRoot + "[language]\nkind = \"hpgl\"\nheader = 'IN;\\n'\nfooter = \"@;\"\n"
              "home = \"\"\nseparator = \"\\n\"\nmove_up = \"U{x},{y};\"\nbatch_draws = true\n"
              "move_down = \"PD{coords};\"\ncoord_separator = \" \"\ntool_select = \"P{n};\"\n"
              "pen_cut = 0x01\npen_draw = 2\n");
  const HpglTokens* t = hpgl_tokens(p);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->header, "IN;\\n");  // literal string: no escapes
  EXPECT_EQ(t->home, "");
  EXPECT_EQ(t->separator, "\n");
  // Batched drawing goes with the {coords} placeholder in move_down, where the other texts use {x}
  // and {y}.
  EXPECT_TRUE(t->batch_draws);
  EXPECT_EQ(t->coord_separator, " ");
  // Hexadecimal notation works for the token numbers as well.
  EXPECT_EQ(t->pen_cut, 1);
}

TEST(ProfileRead, LanguageArrayForm) {
  // The kind comes first, then the 13 tokens in field order: header, footer, home, separator,
  // move_up, batch_draws, move_down, coord_separator, tool_select, force, speed, pen_cut and
  // pen_draw. The optional tokens have to be written out too, since a position cannot be skipped.
  const std::string tokens13 =
      "\"hpgl\", \"IN;\", \"@;\", \"U0,0;\", \"\", \"U{x},{y};\", false, \"D{x},{y};\", \",\", "
      "\"P{n};\", \"FS{n};\", \"VS{n};\", 0, 1";
  const MachineProfile p = read_ok(kRoot + "language = [" + tokens13 + "]\n");
  const HpglTokens* t = hpgl_tokens(p);
  ASSERT_NE(t, nullptr);
  // Checks one token near the front, one near the end and the last one, so a shift in the order
  // would show up.
  EXPECT_EQ(t->home, "U0,0;");
  EXPECT_EQ(t->tool_select, "P{n};");
  EXPECT_EQ(t->pen_draw, 1);

  // One element too many is refused, as is an array that stops after the header with required
  // tokens still to come.
  EXPECT_FALSE(read_profile(kRoot + "language = [" + tokens13 + ", 5]\n").ok());
  EXPECT_FALSE(read_profile(kRoot + "language = [\"hpgl\", \"IN;\"]\n").ok());
  // A gcode array holds the kind alone. An extra element is an error, although the table form
  // ignores extra keys; an empty array has no kind at all.
  EXPECT_TRUE(read_profile(kRoot + "language = [\"gcode\"]\n").ok());
  EXPECT_FALSE(read_profile(kRoot + "language = [\"gcode\", 1]\n").ok());
  EXPECT_FALSE(read_profile(kRoot + "language = []\n").ok());
}

TEST(ProfileRead, ErrorNamesThePlace) {
  // The tool number 256 does not fit its field, which makes the text valid TOML with a fault deep
  // inside one head.
  auto r = read_profile(gcode_with("[[capabilities.heads]]\nlabel = \"L\"\ntool = 256\n"));
  ASSERT_FALSE(r.ok());
  // The message must give the full path with the index of the head, counted from 0, so that one
  // entry among several heads can be found.
  EXPECT_NE(r.message().find("capabilities.heads[0].tool"), std::string::npos) << r.message();
  // Checks for the word only, not the number, so the test does not depend on how many lines the
  // shared header has.
  EXPECT_NE(r.message().find("line"), std::string::npos) << r.message();
}
