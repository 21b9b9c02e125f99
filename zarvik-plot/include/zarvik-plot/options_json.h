/*
 * Binds the JSON words and keys of a plotting request to enumerators and struct members through
 * compile-time tables, which the three read functions rely on. Each enum codec holds a word table,
 * and each record codec holds a field table whose entries pair a member pointer with its key. A
 * PlotOptions value nests the others: reg_marks leads into the RegMarkOptions table, tool_offsets
 * into the ToolOffset table, and enum members into the word tables. The specializations have to be
 * declared before anything instantiates them, so the enums come first and PlotOptions last.
 */
#pragma once
// JSON binding of the job settings: the `options` argument of the plotting
// commands and of registration_marks. Object keys are visited in ascending
// order; unknown keys are skipped; a bad value refuses the whole argument
// with the reader's message.
#include "zarvik-core/json/json.h"
#include "zarvik-plot/options.h"

namespace zarvik_plot {

// Absent or null: the defaults.
kv::Result<PlotOptions> read_plot_options(const json::Value* value);
// Null is refused like any other kind that is neither an object nor an array.
kv::Result<RegMarkOptions> read_reg_mark_options(const json::Value& value);
// Absent or null: no record (the optional regMarks of print_image).
kv::Result<std::optional<RegMarkOptions>> read_optional_reg_mark_options(const json::Value* value);

}  // namespace zarvik_plot

template <>
struct json::Codec<zarvik_plot::Units> : json::Enum<zarvik_plot::Units> {
  using U = zarvik_plot::Units;
  // Several spellings share one enumerator, so "in", "inch" and "inches" all give Units::inch and
  // later code never sees which was sent.
  static constexpr json::Word<U> words[] = {{"mm", U::mm},     {"millimeter", U::mm},
                                            {"millimeters", U::mm}, {"inch", U::inch},
                                            {"in", U::inch},   {"inches", U::inch}};
  // The same six spellings as in words, grouped by unit and alphabetical within each group. The
  // two arrays are kept in step by hand: a spelling added to one does not appear in the other.
  static constexpr std::string_view listed[] = {"millimeter", "millimeters", "mm",
                                                "in",         "inch",        "inches"};
};

template <>
struct json::Codec<zarvik_plot::Dialect> : json::Enum<zarvik_plot::Dialect> {
  using D = zarvik_plot::Dialect;
  // Still read when a profile_id is sent as well; resolve_profile turns to the dialect only when
  // there is no id.
  static constexpr json::Word<D> words[] = {{"generic", D::generic}, {"skycut", D::skycut}};
};

template <>
struct json::Codec<zarvik_plot::Rotate> : json::Enum<zarvik_plot::Rotate> {
  using R = zarvik_plot::Rotate;
  // A quarter turn is the word "cw90", not the number 90.
  static constexpr json::Word<R> words[] = {
      {"none", R::none}, {"cw90", R::cw90}, {"cw180", R::cw180}, {"cw270", R::cw270}};
};

template <>
struct json::Codec<zarvik_plot::CutMode> : json::Enum<zarvik_plot::CutMode> {
  using C = zarvik_plot::CutMode;
  static constexpr json::Word<C> words[] = {
      {"artboard", C::artboard}, {"knifepoint", C::knifepoint}, {"center", C::center}};
};

template <>
struct json::Codec<zarvik_plot::EndAction> : json::Enum<zarvik_plot::EndAction> {
  using E = zarvik_plot::EndAction;
  static constexpr json::Word<E> words[] = {
      {"return_home", E::return_home}, {"stay", E::stay}, {"advance", E::advance}};
};

template <>
struct json::Codec<zarvik_plot::MarkShape> : json::Enum<zarvik_plot::MarkShape> {
  using M = zarvik_plot::MarkShape;
  // Upper and lower case are separate entries, so "l9" and "L9" both give MarkShape::L9. The other
  // tables list one case only.
  static constexpr json::Word<M> words[] = {
      {"L20", M::L20}, {"l20", M::L20}, {"L9", M::L9}, {"l9", M::L9}};
};

template <>
struct json::Codec<zarvik_plot::MarkPlacement> : json::Enum<zarvik_plot::MarkPlacement> {
  using M = zarvik_plot::MarkPlacement;
  // With "objects", the default, registration_marks can answer none because there may be no
  // content to frame; "page" does not depend on content.
  static constexpr json::Word<M> words[] = {{"objects", M::objects}, {"page", M::page}};
};

template <>
struct json::Codec<zarvik_plot::FsizeSource> : json::Enum<zarvik_plot::FsizeSource> {
  using F = zarvik_plot::FsizeSource;
  static constexpr json::Word<F> words[] = {{"mark_rect", F::mark_rect},
                                            {"design_box", F::design_box}};
};

template <>
struct json::Codec<zarvik_plot::MarkerOrient> : json::Enum<zarvik_plot::MarkerOrient> {
  using M = zarvik_plot::MarkerOrient;
  // Words are paired with enumerators by name, so reordering these rows leaves the enumerator
  // values alone. The grouping other code relies on comes from the enum declaration.
  static constexpr json::Word<M> words[] = {{"r0", M::r0},     {"r90", M::r90}, {"r180", M::r180},
                                            {"r270", M::r270}, {"f0", M::f0},   {"f90", M::f90},
                                            {"f180", M::f180}, {"f270", M::f270}};
};

template <>
struct json::Codec<zarvik_plot::MarkCorner> : json::Enum<zarvik_plot::MarkCorner> {
  using M = zarvik_plot::MarkCorner;
  // Without an origin key the mark origin stays bottom_right, the member's initialiser, not the
  // first row here.
  static constexpr json::Word<M> words[] = {{"top_left", M::top_left},
                                            {"top_right", M::top_right},
                                            {"bottom_left", M::bottom_left},
                                            {"bottom_right", M::bottom_right}};
};

// The rows follow the struct's member order because the array form is read by position: element 0
// is enabled, 1 is shape, 2 is offset. A row inserted in the middle shifts the meaning of every
// later element.
template <>
struct json::Codec<zarvik_plot::RegMarkOptions> : json::Record<zarvik_plot::RegMarkOptions> {
  using R = zarvik_plot::RegMarkOptions;
  static constexpr std::string_view name = "RegMarkOptions";
  // The compiler checks the member pointers but not the key strings. A misspelt key would count as
  // unknown and be skipped, leaving the member at its default without an error.
  static constexpr json::Field fields[] = {
      json::field<&R::enabled>("enabled"),
      json::field<&R::shape>("shape"),
      json::field<&R::offset>("offset"),
      json::field<&R::thickness>("thickness"),
      json::field<&R::origin>("origin"),
      json::field<&R::placement>("placement"),
      json::field<&R::swap_dims>("swap_dims"),
      json::field<&R::fsize_source>("fsize_source"),
      json::field<&R::marker_orient>("marker_orient"),
  };
};

template <>
struct json::Codec<zarvik_plot::ToolOffset> : json::Record<zarvik_plot::ToolOffset> {
  using T = zarvik_plot::ToolOffset;
  static constexpr std::string_view name = "ToolOffset";
  // label and offset are marked required although the struct initialises them, since an entry
  // without either could not be matched to a tool or move it. color is optional because a blade
  // has none.
  static constexpr json::Field fields[] = {
      json::field<&T::label>("label", json::required),
      json::field<&T::color>("color"),
      json::field<&T::offset>("offset", json::required),
  };
};

// Values pass through as sent: a blade_offset of -0.5 is stored as -0.5, while compensate_blade
// expects a non-negative one, so the limit has to be applied in between. In the array form, units,
// profile_id and dialect are elements 0, 1 and 2, so new members belong at the end of the table.
template <>
struct json::Codec<zarvik_plot::PlotOptions> : json::Record<zarvik_plot::PlotOptions> {
  using P = zarvik_plot::PlotOptions;
  static constexpr std::string_view name = "PlotOptions";
  // artboard_size has no key: it is never read from JSON.
  static constexpr json::Field fields[] = {
      json::field<&P::units>("units"),
      json::field<&P::profile_id>("profile_id"),
      json::field<&P::dialect>("dialect"),
      json::field<&P::reg_marks>("reg_marks"),
      json::field<&P::rotate>("rotate"),
      json::field<&P::cut_mode>("cut_mode"),
      json::field<&P::blade_offset>("blade_offset"),
      json::field<&P::overcut>("overcut"),
      json::field<&P::scale>("scale"),
      json::field<&P::offset_x>("offset_x"),
      json::field<&P::offset_y>("offset_y"),
      json::field<&P::flip_y>("flip_y"),
      json::field<&P::flip_x>("flip_x"),
      json::field<&P::feed_rate>("feed_rate"),
      json::field<&P::travel_rate>("travel_rate"),
      json::field<&P::use_z_axis>("use_z_axis"),
      json::field<&P::pen_up_z>("pen_up_z"),
      json::field<&P::pen_down_z>("pen_down_z"),
      json::field<&P::pen_up_command>("pen_up_command"),
      json::field<&P::pen_down_command>("pen_down_command"),
      json::field<&P::tolerance>("tolerance"),
      json::field<&P::optimize_order>("optimize_order"),
      json::field<&P::force>("force"),
      json::field<&P::speed>("speed"),
      json::field<&P::draw_force>("draw_force"),
      json::field<&P::draw_speed>("draw_speed"),
      json::field<&P::cut_head>("cut_head"),
      json::field<&P::draw_head>("draw_head"),
      json::field<&P::end_action>("end_action"),
      json::field<&P::prompt_tool_change>("prompt_tool_change"),
      json::field<&P::up_speed>("up_speed"),
      json::field<&P::passes>("passes"),
      json::field<&P::tool_offsets>("tool_offsets"),
  };
};
