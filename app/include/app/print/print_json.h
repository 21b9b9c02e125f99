/*
 * Specialises json::Codec for the printing records and enumerations, so that they are converted
 * from compile-time tables. A record pairs member pointers with key texts; an enumeration pairs
 * spellings with values and gives no name of its own. Source that converts one of these types must
 * include this header first, since a specialisation has to be declared before its first use.
 * Renaming a C++ member breaks the build here, while a changed key text still compiles and alters
 * the JSON.
 */
#pragma once
// JSON forms of the printing records, keys in the order the front end reads
// them; the two enumerations of the page layout as the arguments spell them.
#include "app/print/print.h"
#include "zarvik-core/json/json.h"

// The key "default" is a reserved word in C++, so the member behind it has to be called something
// else.
template <>
struct json::Codec<print::Printer> : json::Record<print::Printer> {
  static constexpr std::string_view name = "Printer";
  static constexpr json::Field fields[] = {json::field<&print::Printer::name>("name"),
                                           json::field<&print::Printer::installed>("installed"),
                                           json::field<&print::Printer::is_default>("default")};
};

// The size keys carry their unit, the four edge keys do not. Margins repeats the edge names in a
// table of its own, so a key changed here leaves that one as it was.
template <>
struct json::Codec<print::Paper> : json::Record<print::Paper> {
  static constexpr std::string_view name = "Paper";
  static constexpr json::Field fields[] = {
      json::field<&print::Paper::id>("id"),         json::field<&print::Paper::name>("name"),
      json::field<&print::Paper::width_mm>("width_mm"), json::field<&print::Paper::height_mm>("height_mm"),
      json::field<&print::Paper::left>("left"),     json::field<&print::Paper::top>("top"),
      json::field<&print::Paper::right>("right"),   json::field<&print::Paper::bottom>("bottom"),
      json::field<&print::Paper::borderless>("borderless")};
};

// The spelling is not derived from the enumerator: a new one needs its own pair here.
template <>
struct json::Codec<print::OptionSource> : json::Enum<print::OptionSource> {
  using S = print::OptionSource;
  static constexpr json::Word<S> words[] = {
      {"printcore", S::printcore}, {"device", S::device}, {"ipp", S::ipp}, {"ppd", S::ppd}, {"unknown", S::unknown}};
};

template <>
struct json::Codec<print::PrinterCapabilities> : json::Record<print::PrinterCapabilities> {
  using C = print::PrinterCapabilities;
  static constexpr std::string_view name = "PrinterCapabilities";
  static constexpr json::Field fields[] = {
      json::field<&C::printer>("printer"),        json::field<&C::installed>("installed"),
      json::field<&C::papers>("papers"),          json::field<&C::current_paper>("current_paper"),
      json::field<&C::resolution_dpi>("resolution_dpi"), json::field<&C::source>("source")};
};

template <>
struct json::Codec<print::Margins> : json::Record<print::Margins> {
  using M = print::Margins;
  static constexpr std::string_view name = "Margins";
  static constexpr json::Field fields[] = {
      json::field<&M::left>("left"),   json::field<&M::top>("top"),
      json::field<&M::right>("right"), json::field<&M::bottom>("bottom"),
      json::field<&M::page_width>("page_width"), json::field<&M::page_height>("page_height")};
};

// Here "default" carries default_choice, where in a Printer it carries is_default.
template <>
struct json::Codec<print::PrinterOption> : json::Record<print::PrinterOption> {
  using O = print::PrinterOption;
  static constexpr std::string_view name = "PrinterOption";
  static constexpr json::Field fields[] = {json::field<&O::keyword>("keyword"), json::field<&O::label>("label"),
                                           json::field<&O::choices>("choices"),
                                           json::field<&O::default_choice>("default")};
};

// The only record in this header whose keys are marked json::required. It holds an origin and a
// size, unlike the four edges of Margins: x 10 with width 190 reaches to 200.
template <>
struct json::Codec<print::RectMm> : json::Record<print::RectMm> {
  using R = print::RectMm;
  static constexpr std::string_view name = "RectMm";
  static constexpr json::Field fields[] = {
      json::field<&R::x>("x", json::required), json::field<&R::y>("y", json::required),
      json::field<&R::width>("width", json::required), json::field<&R::height>("height", json::required)};
};

// Both overflows and overflow_mm are plain members to this table; whoever fills the layout keeps
// the two in agreement.
template <>
struct json::Codec<print::PageLayout> : json::Record<print::PageLayout> {
  using L = print::PageLayout;
  static constexpr std::string_view name = "PageLayout";
  static constexpr json::Field fields[] = {
      json::field<&L::page_width>("page_width"), json::field<&L::page_height>("page_height"),
      json::field<&L::printable>("printable"),   json::field<&L::artwork>("artwork"),
      json::field<&L::content>("content"),       json::field<&L::scale>("scale"),
      json::field<&L::overflows>("overflows"),   json::field<&L::overflow_mm>("overflow_mm"),
      json::field<&L::borderless>("borderless")};
};

template <>
struct json::Codec<print::Orientation> : json::Enum<print::Orientation> {
  static constexpr json::Word<print::Orientation> words[] = {{"portrait", print::Orientation::portrait},
                                                             {"landscape", print::Orientation::landscape}};
};

template <>
struct json::Codec<print::PrintScaling> : json::Enum<print::PrintScaling> {
  static constexpr json::Word<print::PrintScaling> words[] = {{"fit", print::PrintScaling::fit},
                                                              {"actual", print::PrintScaling::actual}};
};
