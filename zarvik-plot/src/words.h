/*
 * Maps setting words to enumeration values through constant tables and one linear lookup. A reader
 * passes the table for its setting and gets the value or nothing, and reporting an unknown word is
 * left to that reader. Since the tables also feed the message, reordering or adding a row changes
 * its text.
 */
#pragma once
// Accepted spellings of the job-setting enumerations, shared by the JSON
// readers of the options and the TOML reader of machine profiles. Each table
// lists the texts in the order the "unknown variant" message names them.
#include <optional>
#include <span>
#include <string_view>

#include "zarvik-plot/options.h"

namespace zarvik_plot {

// One accepted text and its value. The text is a view, which suits the string literals used below.
template <class E>
struct Spelling {
  std::string_view text;
  E value;
};

// Matching is exact, with no trimming or case folding: "MM" is not found. E cannot be deduced from
// a plain array, so callers name it, as in match_spelling<Units>(kUnitsSpellings, text).
template <class E>
std::optional<E> match_spelling(std::span<const Spelling<E>> table, std::string_view text) {
  for (const auto& s : table)
    if (s.text == text) return s.value;
  return std::nullopt;
}

// Several words share a value, so this table cannot be read backwards to get one word for a unit.
inline constexpr Spelling<Units> kUnitsSpellings[] = {
    {"millimeter", Units::mm}, {"millimeters", Units::mm}, {"mm", Units::mm},
    {"in", Units::inch},       {"inch", Units::inch},      {"inches", Units::inch}};
inline constexpr Spelling<Dialect> kDialectSpellings[] = {{"generic", Dialect::generic},
                                                          {"skycut", Dialect::skycut}};
inline constexpr Spelling<Rotate> kRotateSpellings[] = {{"none", Rotate::none},
                                                        {"cw90", Rotate::cw90},
                                                        {"cw180", Rotate::cw180},
                                                        {"cw270", Rotate::cw270}};
inline constexpr Spelling<CutMode> kCutModeSpellings[] = {{"artboard", CutMode::artboard},
                                                          {"knifepoint", CutMode::knifepoint},
                                                          {"center", CutMode::center}};
inline constexpr Spelling<EndAction> kEndActionSpellings[] = {
    {"return_home", EndAction::return_home}, {"stay", EndAction::stay},
    {"advance", EndAction::advance}};
// Both cases are listed because matching is case-sensitive: "l20" and "L20" give the same shape.
inline constexpr Spelling<MarkShape> kMarkShapeSpellings[] = {{"L20", MarkShape::L20},
                                                              {"l20", MarkShape::L20},
                                                              {"L9", MarkShape::L9},
                                                              {"l9", MarkShape::L9}};
inline constexpr Spelling<MarkPlacement> kMarkPlacementSpellings[] = {
    {"objects", MarkPlacement::objects}, {"page", MarkPlacement::page}};
inline constexpr Spelling<FsizeSource> kFsizeSourceSpellings[] = {
    {"mark_rect", FsizeSource::mark_rect}, {"design_box", FsizeSource::design_box}};
// The texts equal the enumerator names, so a renamed enumerator does not change what files may say
// unless its text is edited too.
inline constexpr Spelling<MarkerOrient> kMarkerOrientSpellings[] = {
    {"r0", MarkerOrient::r0}, {"r90", MarkerOrient::r90}, {"r180", MarkerOrient::r180},
    {"r270", MarkerOrient::r270}, {"f0", MarkerOrient::f0}, {"f90", MarkerOrient::f90},
    {"f180", MarkerOrient::f180}, {"f270", MarkerOrient::f270}};
// A new corner needs a row here, or its word is treated as unknown.
inline constexpr Spelling<MarkCorner> kMarkCornerSpellings[] = {
    {"top_left", MarkCorner::top_left}, {"top_right", MarkCorner::top_right},
    {"bottom_left", MarkCorner::bottom_left}, {"bottom_right", MarkCorner::bottom_right}};

}  // namespace zarvik_plot
