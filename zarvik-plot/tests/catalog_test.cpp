/*
 * Checks the machine catalog: its one-time loading, the values of the built-in profiles, how
 * broken profile texts are handled, and the lookups by id, USB numbers, reported model and
 * keywords. Many lookups share one pattern, where the first claimant in catalog order wins unless
 * a preferred id is itself a claimant. The order of the built-in ids is therefore part of the
 * tested behaviour. Some tests build profiles by hand for cases the built-in ones do not cover.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "zarvik-plot/profile.h"

using namespace profile;
using model::Role;

namespace {

// Reduces a catalog to its ids, so that one comparison checks both content and order.
std::vector<std::string> ids(std::span<const MachineProfile> catalog) {
  std::vector<std::string> out;
  for (const auto& p : catalog) out.push_back(p.id);
  return out;
}

// Stands in for a null result, so that a lookup finding nothing can be compared and printed like
// the others.
std::string id_of(const MachineProfile* p) { return p ? p->id : "(none)"; }

// The order counts: several profiles claim the same USB numbers and models, and the earliest one
// is the default answer.
const std::vector<std::string> kBuiltinIds = {"generic-hpgl", "generic-gcode",  "skycut-c",
                                              "skycut-d",     "skycut-v",       "starcraft-solo",
                                              "siser-romeo",  "siser-juliet"};

}  // namespace

// First in this file so that, in a normal run, these threads make the first request.
TEST(Catalog, ConcurrentFirstUseParsesOnce) {
  // Both vectors are sized up front and each thread writes its own slot, so the threads need no
  // lock and nothing is reallocated under them.
  std::vector<const MachineProfile*> seen(8, nullptr);
  std::vector<std::size_t> sizes(8, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // The index is captured by value because the loop variable changes while the threads run.
      auto catalog = machine_catalog();
      seen[i] = catalog.data();
      sizes[i] = catalog.size();
    });
  for (auto& t : threads) t.join();
  // Eight simultaneous first calls must lead to one load. The counter is read after the joins,
  // when no thread can still be loading.
  EXPECT_EQ(catalog_load_count(), 1);
  for (int i = 0; i < 8; ++i) {
    // Equal data pointers show that the callers share one array and did not get copies.
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(sizes[i], 8u);
  }
  machine_catalog();
  find_profile("skycut-c");
  // Later calls, including a lookup by id, must reuse the loaded catalog.
  EXPECT_EQ(catalog_load_count(), 1);
}

TEST(Catalog, BuiltinIdsInOrderWithDisplayNames) {
  auto catalog = machine_catalog();
  EXPECT_EQ(ids(catalog), kBuiltinIds);
  const std::vector<std::string> names = {
      "Generic HPGL cutter", "Generic G-code plotter", "Skycut C series", "Skycut D series",
      "Skycut V series",     "Starcraft SOLO",         "Siser Romeo",     "Siser Juliet"};
  // Stops here on a size mismatch, as the loop below indexes the catalog by the list of names.
  ASSERT_EQ(catalog.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(catalog[i].display_name(), names[i]);
    EXPECT_EQ(catalog[i].schema, 1u);
  }
  // With no model set, the name is the brand alone, without a trailing blank.
  MachineProfile brand_only;
  brand_only.brand = "Acme";
  EXPECT_EQ(brand_only.display_name(), "Acme");
  // A model of one blank is not empty, so it is joined as it stands: brand, joining blank, then
  // the blank itself makes two trailing blanks.
  brand_only.model = " ";
  EXPECT_EQ(brand_only.display_name(), "Acme  ");
}

TEST(Catalog, TextsAreStoredWithCrLf) {
  for (auto text : builtin_texts()) {
    EXPECT_NE(text.find("\r\n"), std::string_view::npos);
    // Visits each line feed and demands a carriage return before it. The i > 0 test comes first so
    // that a text starting with a line feed does not read before its beginning.
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r');
  }
}

// The notes are compared in full, so editing a note in a profile means editing it here too.
TEST(Catalog, NotesWordForWord) {
  const std::string romeo =
      "A Skycut C series under the badge, and driven as one. Framing (header, moves, footer) "
      "matches .plt files produced by a Skycut; tool, force and speed tokens are inferred from "
      "generic HPGL and unconfirmed. No Romeo has cut from this app. Dry-run with the pen tool "
      "before cutting.";
  // Two notes differ just in the machine's name, so the second is made by replacing the 5 letters
  // of the first.
  std::string juliet = romeo;
  juliet.replace(juliet.find("Romeo"), 5, "Juliet");
  const std::pair<const char*, std::string> rows[] = {
      {"generic-hpgl",
       "Standard HPGL. Not specific to any one machine, so nothing model-specific to confirm."},
      {"generic-gcode", "Standard GRBL-style G-code. Not specific to any one machine."},
      {"skycut-c",
       "Framing (header, moves, footer) matches .plt files produced by the cutter. Tool, force "
       "and speed tokens are inferred from generic HPGL and unconfirmed; print-and-cut was "
       "reverse-engineered on a D24, not a C-series. Dry-run with the pen tool before cutting."},
      {"skycut-d",
       "Language confirmed against a D-series .plt capture: header, footer, moves, "
       "one-command-per-point and units all match the C-series exactly. Force and speed tokens "
       "are inherited from the C-series and remain unconfirmed. Cut/draw are mapped onto the two "
       "heads: LEFT (P0) cuts, RIGHT (P1) draws by default. P0 is the left head and P1 the right "
       "(the vendor's own software numbers them Tool 0 / Head L and Tool 1 / Head R); which tool "
       "sits in which head is a fact about your bench, not something the machine reports. The "
       "machine's own panel must be in double-head mode (Set > Advanced settings > System mode > "
       "double, then Use Double Head on the main screen): in a single-head mode it runs on the "
       "head chosen there and the job's head choices cannot take effect. First run: put pens in "
       "BOTH heads and check each head does the job it was given before loading a blade."},
      {"skycut-v",
       "The command language is the D-series dialect, which is confirmed against a D-series "
       "capture and has now cut correctly from this app on a D. This profile has not itself been "
       "run on a V. The single-head mapping means no tool-select command is ever sent, so an "
       "object marked *draw* runs on the same carriage as a cut \u2014 check with a pen before "
       "loading a blade. Print-and-cut is declared on the assumption that the V carries the same "
       "registration camera as the D; if yours does not, a marker job will not register."},
      {"starcraft-solo",
       "Identical to the Skycut C series, which this machine is under the badge. Framing "
       "(header, moves, footer) matches .plt files produced by a Skycut; tool, force and speed "
       "tokens are inferred from generic HPGL and unconfirmed. No SOLO has cut from this app. "
       "Dry-run with the pen tool before cutting."},
      {"siser-romeo", romeo},
      {"siser-juliet", juliet},
  };
  for (const auto& [id, note] : rows) {
    const MachineProfile* p = find_profile(id);
    // Ends the test on a missing profile, since the next lines read through the pointer.
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(p->verification.note, note) << id;
    // The expected status follows from the id: the generic profiles count as hardware-verified,
    // the others as unverified.
    EXPECT_EQ(p->verification.status, std::string(id).starts_with("generic")
                                          ? VerifiedStatus::hardware
                                          : VerifiedStatus::unverified)
        << id;
  }
}

// Spells out the stored values instead of deriving them, so an accidental edit of a profile text
// shows up here. The tokens end up in the commands sent to a machine.
TEST(Catalog, BuiltinValues) {
  const auto& hpgl = *find_profile("generic-hpgl");
  // std::get throws when the profile holds another language, which fails the test.
  const HpglTokens& g = std::get<HpglTokens>(hpgl.language);
  EXPECT_EQ(g.header, "IN;SP1;");
  EXPECT_EQ(g.footer, "PU;");
  EXPECT_FALSE(g.home);
  EXPECT_EQ(g.separator, "\n");
  EXPECT_EQ(g.move_up, "PU{x},{y};");
  // Batching goes with a {coords} placeholder that takes many points. The family below has it off
  // and uses {x},{y}, one point a command.
  EXPECT_TRUE(g.batch_draws);
  EXPECT_EQ(g.move_down, "PD{coords};");
  EXPECT_EQ(g.tool_select, "SP{n};");
  EXPECT_EQ(g.force, "FS{n};");
  EXPECT_EQ(g.speed, "VS{n};");
  EXPECT_EQ(g.pen_cut, 1);
  EXPECT_EQ(g.pen_draw, 2);
  EXPECT_EQ(hpgl.transport.preferred, TransportKind::serial);
  EXPECT_EQ(hpgl.transport.baud, 9600u);
  EXPECT_FALSE(hpgl.limits.force);
  EXPECT_FALSE(hpgl.capabilities.print_and_cut);

  const auto& gcode = *find_profile("generic-gcode");
  EXPECT_EQ(language_kind(gcode.language), LanguageKind::gcode);
  EXPECT_EQ(gcode.transport.baud, 115200u);

  // The family: the same dialect, model query and limits, with three differences.
  for (const char* id : {"skycut-c", "skycut-d", "skycut-v", "starcraft-solo", "siser-romeo",
                         "siser-juliet"}) {
    // Adds the id to failure messages, which would otherwise not tell which turn of the loop
    // failed.
    SCOPED_TRACE(id);
    const auto& p = *find_profile(id);
    const HpglTokens& t = std::get<HpglTokens>(p.language);
    EXPECT_EQ(t.header, "IN;PA;P0;");
    EXPECT_EQ(t.footer, "@;");
    EXPECT_EQ(t.home, "U0,0;");
    // The separator is present but empty, so commands follow each other directly.
    EXPECT_EQ(t.separator, "");
    EXPECT_EQ(t.move_up, "U{x},{y};");
    EXPECT_FALSE(t.batch_draws);
    EXPECT_EQ(t.move_down, "D{x},{y};");
    EXPECT_EQ(t.coord_separator, ",");
    EXPECT_EQ(t.force, "FS{n};");
    EXPECT_EQ(t.speed, "VS{n};");
    EXPECT_EQ(t.pen_cut, 0);
    // One profile has no tool-select command, so its cut and draw pens are both 0. The others cut
    // with pen 0 and draw with pen 1.
    const bool single = std::string(id) == "skycut-v";
    EXPECT_EQ(t.tool_select.has_value(), !single);
    EXPECT_EQ(t.pen_draw, single ? 0 : 1);
    EXPECT_EQ(p.detect.model_query, ";RMODE;");
    EXPECT_EQ(p.detect.model_reply, "MODE=");
    EXPECT_EQ(p.transport.preferred, TransportKind::usb);
    EXPECT_EQ(p.transport.port, 8080);
    // The baud rate belongs to serial links; these profiles prefer USB and leave it unset.
    EXPECT_FALSE(p.transport.baud);
    // Asserted before the limits are read, as both are optional.
    ASSERT_TRUE(p.limits.force && p.limits.speed);
    EXPECT_EQ(p.limits.force->min, 1.0);
    EXPECT_EQ(p.limits.force->max, 160.0);
    EXPECT_EQ(p.limits.speed->max, 13.0);
    EXPECT_EQ(p.defaults.rotate, Rotate::cw90);
    // An unset flip counts as false here, so a profile may leave it out.
    EXPECT_EQ(p.defaults.flip_x.value_or(false), std::string(id).starts_with("siser"));
    EXPECT_EQ(p.capabilities.print_and_cut, PncProtocol::skycut_marker);
    // Two heads is also the count at which build_toolpath switches to heads mode, so this value
    // changes how a job is grouped.
    EXPECT_EQ(p.capabilities.heads.size(), std::string(id) == "skycut-d" ? 2u : 0u);
  }
  for (const auto& p : machine_catalog()) {
    EXPECT_EQ(p.defaults.units, Units::mm) << p.id;
    EXPECT_EQ(p.defaults.cut_mode, CutMode::artboard) << p.id;
    EXPECT_EQ(p.defaults.flip_y, true) << p.id;
    // Fails if either size is set, as the two optionals are joined with "or".
    EXPECT_FALSE(p.media.max_width_mm || p.media.max_length_mm) << p.id;
  }
}

// A bad text must drop out by itself: it may neither stop the load nor disturb the order of the
// rest.
TEST(Catalog, BrokenTextsDropOutAndNeighboursKeepOrder) {
  const std::string root = "schema = 1\nbrand = \"B\"\nmodel = \"M\"\n";
  // The pen numbers are missing here so that each case can add its own, right or wrong.
  const std::string tokens =
      "[language]\nkind = \"hpgl\"\nheader = \"IN;PA;P0;\"\nfooter = \"@;\"\n"
      "move_up = \"U{x},{y};\"\nmove_down = \"D{x},{y};\"\ntool_select = \"P{n};\"\n";
  // Puts the id in front of the shared root keys. These have to precede the first table header, or
  // TOML would read them as part of that table.
  auto text = [&](const std::string& id, const std::string& rest) {
    return "id = \"" + id + "\"\n" + root + rest;
  };
  const std::string good = tokens + "pen_cut = 0\npen_draw = 1\n";
  const std::string two_heads =
      "[[capabilities.heads]]\nlabel = \"L\"\ntool = 0\n[[capabilities.heads]]\nlabel = \"R\"\n"
      "tool = 1\n";
  // Most bad cases differ from a good text in one point, such as a pen number of 256 or 1.0, a
  // missing pen, schema 2, a single head, or a header that selects tool 1 while pen_cut is 0.
  const std::vector<std::string> texts = {
      text("a", good),
      text("syntax", good + "pen_cut = = 0\n"),
      text("no-pen-draw", tokens + "pen_cut = 0\n"),
      text("b", good + two_heads),
      text("pen-cut-256", tokens + "pen_cut = 256\npen_draw = 1\n"),
      text("pen-cut-float", tokens + "pen_cut = 1.0\npen_draw = 1\n"),
      "id = \"schema-2\"\nschema = 2\nbrand = \"B\"\nmodel = \"M\"\n" + good,
      text("one-head", good + "[[capabilities.heads]]\nlabel = \"L\"\ntool = 0\n"),
      text("header-tool", std::string(good).replace(good.find("IN;PA;P0;"), 9, "IN;PA;P1;")),
      text("c", "[language]\nkind = \"gcode\"\n"),
  };
  // The views point into texts, which must stay alive and unchanged while they are used.
  std::vector<std::string_view> views(texts.begin(), texts.end());
  EXPECT_EQ(ids(load_catalog(views)), (std::vector<std::string>{"a", "b", "c"}));

  // Takes entries 1 and 2, the syntax error and the missing draw pen: a load where nothing
  // survives gives an empty catalog, not a failure.
  const std::vector<std::string_view> broken(views.begin() + 1, views.begin() + 3);
  EXPECT_TRUE(load_catalog(broken).empty());
  EXPECT_TRUE(load_catalog({}).empty());
  EXPECT_FALSE(parse_builtin(texts[1]));
  EXPECT_TRUE(parse_builtin(texts[0]));
}

// Lookup by id neither trims nor folds case. Trimming is left to resolve_profile, tested further
// down.
TEST(Catalog, FindProfileIsExact) {
  const MachineProfile* c = find_profile("skycut-c");
  ASSERT_NE(c, nullptr);
  // The pointer must lead into the catalog itself, at the third entry, not to a copy.
  EXPECT_EQ(c, &machine_catalog()[2]);
  for (const char* id : {"Skycut-C", " skycut-c", "skycut-c ", "", "nope"})
    EXPECT_EQ(find_profile(id), nullptr) << id;
}

TEST(Catalog, BuiltinIdsAreDistinct) {
  auto all = ids(machine_catalog());
  // Sorting brings equal ids next to each other, where adjacent_find can see them.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

// Covers three outcomes: a trimmed id that is found, a blank or absent id that falls back to the
// dialect's default, and an unknown id that is an error.
TEST(Catalog, ResolveProfile) {
  struct Row {
    std::optional<std::string> profile_id;
    zarvik_plot::Dialect dialect;
    std::string expected;  // an id, or the error sentence
  };
  using zarvik_plot::Dialect;
  // A named id overrides the dialect, and the no-break and ideographic spaces are trimmed like
  // plain blanks. An unknown id does not fall back to the dialect, and the message quotes it after
  // trimming.
  const Row rows[] = {
      {" skycut-d ", Dialect::generic, "skycut-d"},
      {"\u00a0skycut-d\u3000", Dialect::generic, "skycut-d"},
      {"", Dialect::skycut, "skycut-c"},
      {"  ", Dialect::skycut, "skycut-c"},
      {std::nullopt, Dialect::generic, "generic-hpgl"},
      {std::nullopt, Dialect::skycut, "skycut-c"},
      {"nope", Dialect::skycut, "Unknown machine 'nope'. It may have been added in a newer version."},
      {" Skycut-C ", Dialect::skycut,
       "Unknown machine 'Skycut-C'. It may have been added in a newer version."},
  };
  for (const auto& row : rows) {
    zarvik_plot::PlotOptions o;
    o.profile_id = row.profile_id;
    o.dialect = row.dialect;
    auto r = resolve_profile(o);
    // Either the id or the error sentence is compared, so one column serves both outcomes.
    EXPECT_EQ(r.ok() ? (*r)->id : r.message(), row.expected) << row.profile_id.value_or("(none)");
  }
}

TEST(Catalog, UsbLookups) {
  const std::uint16_t vid = 0x0483, pid = 0x5750;
  std::vector<std::string> claimants;
  for (const auto* p : usb_claimants(vid, pid)) claimants.push_back(p->id);
  // Claimants come in catalog order, which makes the first one the default.
  EXPECT_EQ(claimants, (std::vector<std::string>{"skycut-c", "starcraft-solo", "siser-romeo",
                                                 "siser-juliet"}));
  EXPECT_EQ(count_usb_claimants(vid, pid), 4u);
  EXPECT_EQ(id_of(first_usb_claimant(vid, pid)), "skycut-c");
  // The right vendor with another product must not match: both numbers count.
  EXPECT_EQ(count_usb_claimants(vid, 1), 0u);
  EXPECT_EQ(first_usb_claimant(vid, 1), nullptr);

  // A preference works if it is one of the claimants. A known profile that does not claim these
  // numbers, or a different case, gives the first claimant.
  const std::pair<std::optional<std::string_view>, std::string> preferred[] = {
      {"siser-romeo", "siser-romeo"},
      {"skycut-d", "skycut-c"},
      {std::nullopt, "skycut-c"},
      {"Siser-Romeo", "skycut-c"},
  };
  for (const auto& [pref, expected] : preferred)
    EXPECT_EQ(id_of(claimant_for_usb(vid, pid, pref)), expected) << pref.value_or("(none)");
  // A preference cannot make up for having no claimant at all.
  EXPECT_EQ(claimant_for_usb(1, 2, "skycut-c"), nullptr);

  // The query comes from the USB numbers alone, as the exact model is not known until the machine
  // has replied.
  auto q = model_query_for_usb(vid, pid);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->query, ";RMODE;");
  EXPECT_EQ(q->reply_prefix, "MODE=");
  EXPECT_FALSE(model_query_for_usb(1, 2));
}

TEST(Catalog, ParseModelReply) {
  // The model runs from the first prefix to a semicolon, a line end or the end of the text, and is
  // then trimmed. Noise ahead of the prefix is skipped, an empty model counts as no reply, and bad
  // bytes become U+FFFD. The last literal is split because "\xfeB" would be read as one longer hex
  // escape.
  const std::pair<std::string, std::optional<std::string>> rows[] = {
      {"MODE=C16_C24;", "C16_C24"},
      {"echo MODE=C16_C24\r\n", "C16_C24"},
      {"noise MODE= CH16_CH24 ;MODE=X;", "CH16_CH24"},
      {"MODE=C16_C24", "C16_C24"},
      {"C16_C24;", std::nullopt},
      {"MODE=;", std::nullopt},
      {"MODE=\r\n", std::nullopt},
      {"MODE=   ", std::nullopt},
      {"mode=C16", std::nullopt},
      {std::string("\xff" "MODE=A\xfe" "B;"), "A\uFFFDB"},
  };
  for (const auto& [reply, expected] : rows)
    EXPECT_EQ(parse_model_reply(reply, "MODE="), expected) << reply;
}

TEST(Catalog, ModelLookups) {
  auto claimants = [](std::string_view model) {
    std::vector<std::string> out;
    for (const auto* p : model_claimants(model)) out.push_back(p->id);
    return out;
  };
  const std::vector<std::string> four = {"skycut-c", "starcraft-solo", "siser-romeo",
                                         "siser-juliet"};
  // Case is ignored for models, unlike for profile ids.
  EXPECT_EQ(claimants("C16_C24"), four);
  EXPECT_EQ(claimants("c16_c24"), four);
  EXPECT_EQ(claimants("CH16_CH24"), (std::vector<std::string>{"skycut-c"}));
  // The lookup does not trim, so a trailing blank defeats it. parse_model_reply has already
  // trimmed what it returns.
  EXPECT_TRUE(claimants("C16_C24 ").empty());
  EXPECT_TRUE(claimants("D24").empty());

  struct Row {
    const char* model;
    std::optional<std::string_view> preferred;
    std::string expected;
  };
  // The preference again counts among claimants only: the fourth row prefers a profile that claims
  // the other model but not this one, so the sole claimant is returned.
  const Row rows[] = {
      {"c16_c24", "siser-juliet", "siser-juliet"},
      {"C16_C24", std::nullopt, "skycut-c"},
      {"C16_C24", "generic-hpgl", "skycut-c"},
      {"CH16_CH24", "starcraft-solo", "skycut-c"},
      {"D24", "skycut-d", "(none)"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(id_of(resolve_model(row.model, row.preferred)), row.expected) << row.model;
}

TEST(Catalog, KeywordLookups) {
  // Either of the two strings may hold the keyword, in any case. They are searched as one text
  // with a blank between.
  const std::pair<std::pair<const char*, const char*>, std::string> rows[] = {
      {{"Skycut C24", ""}, "skycut-c"},
      {{"Cutter", "sKyLine Ltd"}, "skycut-c"},
      {{"Cutter", "Acme"}, "(none)"},
      {{"SK", "Y"}, "(none)"},  // the blank between the two breaks the keyword
      {{"", ""}, "(none)"},
  };
  for (const auto& [strings, expected] : rows)
    EXPECT_EQ(id_of(match_keywords(strings.first, strings.second)), expected) << strings.first;

  // Full Unicode upper-casing: ß becomes SS, ﬀ becomes FF, é becomes É.
  MachineProfile p;
  // Keywords are stored in upper case, and the device's text is upper-cased before the search.
  p.detect.keywords = {"STRASSE", "ÉCLAIR", "FFA"};
  EXPECT_TRUE(p.matches_keywords("straße", ""));
  EXPECT_TRUE(p.matches_keywords("", "éclair"));
  EXPECT_TRUE(p.matches_keywords("\uFB00a", ""));
  // Upper-casing does not remove accents or double letters: "strase" lacks an S and "eclair" its
  // accent.
  EXPECT_FALSE(p.matches_keywords("strase", "eclair"));
  // An empty keyword is contained in any text, even an empty one, while a profile without keywords
  // matches nothing.
  p.detect.keywords = {""};
  EXPECT_TRUE(p.matches_keywords("", ""));
  p.detect.keywords.clear();
  EXPECT_FALSE(p.matches_keywords("anything", ""));
}

TEST(Catalog, DefaultHeadsAndLabels) {
  const auto& d = *find_profile("skycut-d");
  EXPECT_EQ(d.default_head(Role::Cut), 0u);
  EXPECT_EQ(d.default_head(Role::Draw), 1u);
  // Ignore shares the cutting head; Draw alone goes to the second one.
  EXPECT_EQ(d.default_head(Role::Ignore), 0u);
  EXPECT_EQ(head_labels(d.capabilities.heads), (std::vector<std::string>{"Left", "Right"}));
  // The remaining profiles declare no heads, so no role has a default.
  for (const auto& p : machine_catalog()) {
    if (p.id == "skycut-d") continue;
    EXPECT_FALSE(p.default_head(Role::Cut)) << p.id;
    EXPECT_FALSE(p.default_head(Role::Draw)) << p.id;
  }
  // Declaring two heads is not enough: with the Gcode language there is still no default head.
  MachineProfile g;
  g.language = Gcode{};
  g.capabilities.heads = {{"L", 0}, {"R", 1}};
  EXPECT_FALSE(g.default_head(Role::Cut));
}
