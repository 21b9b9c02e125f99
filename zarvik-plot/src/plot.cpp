/*
 * Entry points that take a project as JSON text and return previews, machine jobs or registration
 * marks. The plotting calls share one path: refuse a selection that would disturb the marks, pick
 * the active artboard, check its size, drop unselected objects, then build a toolpath. The job and
 * text generators also check the device range before they write any commands. HPGL goes through
 * plan_hpgl, which adjusts the options and adds a frame for print-and-cut; G-code uses the options
 * as given.
 */
#include "zarvik-plot/plot.h"

#include <algorithm>
#include <cmath>

#include "zarvik-core/json/json.h"
#include "zarvik-plot/gcode.h"
#include "zarvik-plot/hpgl.h"
#include "zarvik-plot/marks.h"
#include "zarvik-plot/profile.h"

namespace plot {
namespace {

// Object-placed marks surround the content of the whole artboard. A selection would shrink that
// box, and the cut would no longer match the printed marks. Page-placed marks do not depend on the
// objects, so a selection is allowed.
bool refuses_selection(const PlotOptions& o, const Selection& only) {
  return only && o.reg_marks.enabled &&
         o.reg_marks.placement == zarvik_plot::MarkPlacement::objects;
}

std::string json_string(std::string_view text) {
  json::Writer w(false);
  w.string(text);
  return w.take();
}

// The job's marker frame is the printed marks' own box: the content bounds
// placed with the job's options, so cut and print always agree, whatever
// the blade compensation or the roles of the printed objects.
std::optional<hpgl::PrintFrame> print_frame(const model::Document& artboard,
                                            const PlotOptions& o) {
  const auto box = marks::content_bounds(artboard);
  if (!box) return std::nullopt;
  const auto pl = toolpath::Placement::from(o, artboard.width, artboard.height);
  // All four corners are placed and boxed again, because a placement that turns or flips the page
  // changes which corner is the least.
  const toolpath::Point corners[] = {
      {box->x0, box->y0}, {box->x1, box->y0}, {box->x1, box->y1}, {box->x0, box->y1}};
  curve::Rect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& c : corners) {
    const auto p = toolpath::place_point(pl, c);
    r.x0 = std::fmin(r.x0, p.x), r.y0 = std::fmin(r.y0, p.y);
    r.x1 = std::fmax(r.x1, p.x), r.y1 = std::fmax(r.y1, p.y);
  }
  return hpgl::PrintFrame{r};
}

struct HpglPlan {
  toolpath::Toolpath path;
  PlotOptions options;
  std::optional<hpgl::PrintFrame> frame;
};

// Selection done: plan with the print-and-cut copy when the machine frames
// its jobs by the printed marks.
HpglPlan plan_hpgl(const model::Document& doc, const PlotOptions& o, const profile::MachineProfile* machine) {
  // With marks off, no machine, or a machine that cannot print and cut, the options pass through
  // and the frame stays empty; emit_hpgl rejects the job itself if marks are on without that
  // ability.
  HpglPlan plan{{}, o, std::nullopt};
  if (o.reg_marks.enabled && machine && machine->capabilities.print_and_cut) {
    plan.options = print_and_cut_options(o, doc);
    // Page placement needs no frame here: marker_frame works it out from the artboard_size set
    // just above.
    if (o.reg_marks.placement == zarvik_plot::MarkPlacement::objects)
      plan.frame = print_frame(doc, plan.options);
  }
  // Built from plan.options, not o, so that the path and the frame share one coordinate system.
  plan.path = toolpath::build_toolpath(doc, plan.options);
  return plan;
}

// Very large options can overflow to infinity, which JSON has no number for, so each value to be
// written is tested.
bool marks_are_finite(const marks::RegMarkResult& r) {
  bool finite = std::isfinite(r.thickness) && std::isfinite(r.origin.x) && std::isfinite(r.origin.y) &&
                std::isfinite(r.rect.x) && std::isfinite(r.rect.y) && std::isfinite(r.rect.width) &&
                std::isfinite(r.rect.height);
  for (const marks::RegMark& m : r.marks)
    for (const curve::Point& p : m.points) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
  return finite;
}

}  // namespace

kv::Result<model::Document> active_artboard(std::string_view text) {
  KV_TRY(model::Project project, model::Project::from_json(text));
  if (project.sheets.empty()) return kv::fail("this project has no artboards to plot");
  // An active index past the last sheet falls back to the first.
  const std::size_t at = project.active < project.sheets.size() ? project.active : 0;
  return std::move(project.sheets[at].doc);
}

// Without a selection the document is returned whole. With one, objects whose id is not listed are
// erased but emptied layers stay, and an error follows if no object is left, so an empty id list
// fails too.
kv::Result<model::Document> select_objects(std::string_view text, const Selection& only) {
  KV_TRY(model::Document doc, active_artboard(text));
  // The reader keeps any number; placement needs a real page to map from.
  if (!(doc.width > 0 && doc.height > 0 && std::isfinite(doc.width) && std::isfinite(doc.height)))
    return kv::fail("This artboard cannot be plotted: its width and height must be positive numbers.");
  if (!only) return doc;
  // A sorted copy, because binary_search needs order; duplicate and unknown ids make no
  // difference.
  std::vector<std::uint64_t> ids = *only;
  std::sort(ids.begin(), ids.end());
  bool any = false;
  for (auto& layer : doc.layers) {
    std::erase_if(layer.objects, [&](const model::Object& o) {
      return !std::binary_search(ids.begin(), ids.end(), o.id);
    });
    any = any || !layer.objects.empty();
  }
  if (!any) return kv::fail(std::string(kNoneSelected));
  return doc;
}

kv::Result<std::pair<toolpath::Toolpath, PlotOptions>> plan_toolpath(
    std::string_view text, const std::optional<PlotOptions>& options, const Selection& only) {
  PlotOptions o = options ? *options : PlotOptions::defaults();
  if (refuses_selection(o, only)) return kv::fail(std::string(kSelectionRefused));
  KV_TRY(model::Document doc, select_objects(text, only));
  // The path is built before o is moved into the pair.
  return std::pair{toolpath::build_toolpath(doc, o), std::move(o)};
}

// Drops the flip, turn, cut mode and offsets that would shift the cut away from the printed page.
// The rest, such as scale, units and marks, is kept, and the page size is stored for marker_frame.
PlotOptions print_and_cut_options(const PlotOptions& options, const model::Document& artboard) {
  PlotOptions o = options;
  o.flip_y = false;
  o.rotate = zarvik_plot::Rotate::none;
  o.cut_mode = zarvik_plot::CutMode::artboard;
  o.offset_x = 0;
  o.offset_y = 0;
  o.artboard_size = zarvik_plot::ArtboardSize{artboard.width, artboard.height};
  return o;
}

std::string machine_catalog() { return profile::catalog_json(profile::machine_catalog()); }

kv::Result<std::string> plot_preview(std::string_view doc_json,
                                     const std::optional<PlotOptions>& options,
                                     const Selection& only) {
  KV_TRY(auto planned, plan_toolpath(doc_json, options, only));
  return toolpath::to_json(planned.first);
}

kv::Result<std::vector<std::uint8_t>> plot_preview_packed(std::string_view doc_json,
                                                          const std::optional<PlotOptions>& options,
                                                          const Selection& only) {
  KV_TRY(auto planned, plan_toolpath(doc_json, options, only));
  return toolpath::to_packed(planned.first);
}

// The profile decides the format: one with HPGL commands gets HPGL, any other gets G-code. Both
// leave as the same JSON job, with its chunks, cancel text and tools.
kv::Result<std::string> generate_job(std::string_view doc_json,
                                     const std::optional<PlotOptions>& options,
                                     const Selection& only) {
  const PlotOptions o = options ? *options : PlotOptions::defaults();
  if (refuses_selection(o, only)) return kv::fail(std::string(kSelectionRefused));
  KV_TRY(model::Document doc, select_objects(doc_json, only));
  KV_TRY(const profile::MachineProfile* machine, profile::resolve_profile(o));
  if (!profile::hpgl_tokens(*machine)) {
    const toolpath::Toolpath path = toolpath::build_toolpath(doc, o);
    // Checked before any command is written, so a path that fails gives an error and no partial
    // job.
    KV_CHECK(toolpath::check_device_range(path, o, machine));
    zarvik_plot::GeneratedJob job = zarvik_plot::emit_gcode(path, o);
    job.format = "gcode";
    return zarvik_plot::to_json(job);
  }
  // With object-placed marks a selection was refused, so doc is the whole artboard.
  HpglPlan plan = plan_hpgl(doc, o, machine);
  KV_CHECK(toolpath::check_device_range(plan.path, plan.options, machine));
  KV_TRY(zarvik_plot::GeneratedJob job, hpgl::emit_hpgl(plan.path, plan.options, plan.frame));
  return zarvik_plot::to_json(job);
}

kv::Result<std::string> generate_hpgl(std::string_view doc_json,
                                      const std::optional<PlotOptions>& options,
                                      const Selection& only) {
  const PlotOptions o = options ? *options : PlotOptions::defaults();
  if (refuses_selection(o, only)) return kv::fail(std::string(kSelectionRefused));
  KV_TRY(model::Document doc, select_objects(doc_json, only));
  // Stays null unless marks are on, so plan_hpgl then keeps the options unchanged and the range
  // check gets no machine. A profile that cannot be resolved still fails later, in emit_hpgl.
  const profile::MachineProfile* machine = nullptr;
  if (o.reg_marks.enabled) {
    KV_TRY(machine, profile::resolve_profile(o));
  }
  HpglPlan plan = plan_hpgl(doc, o, machine);
  KV_CHECK(toolpath::check_device_range(plan.path, plan.options, machine));
  KV_TRY(std::string text, hpgl::generate_hpgl_text(plan.path, plan.options, plan.frame));
  return json_string(text);
}

kv::Result<std::string> generate_gcode(std::string_view doc_json,
                                       const std::optional<PlotOptions>& options,
                                       const Selection& only) {
  KV_TRY(auto planned, plan_toolpath(doc_json, options, only));
  // The options come from the plan, so the check and the text below use the same ones that built
  // the path.
  KV_CHECK(toolpath::check_device_range(planned.first, planned.second, nullptr));
  return json_string(zarvik_plot::generate_gcode_text(planned.first, planned.second));
}

// Takes no selection, so the marks surround all visible objects, as the frame of a print-and-cut
// job does.
kv::Result<std::string> registration_marks(std::string_view doc_json,
                                           const zarvik_plot::RegMarkOptions& options,
                                           bool flip_x) {
  KV_TRY(model::Document doc, active_artboard(doc_json));
  const auto result =
      marks::registration_marks(marks::content_bounds(doc), doc.width, doc.height, options, flip_x);
  // Happens only with object placement; page marks are made on an empty artboard too.
  if (!result) return kv::fail("No visible objects to place registration marks around.");
  if (!marks_are_finite(*result))
    return kv::fail("The registration marks cannot be placed: their size, offset or thickness is too large.");
  return marks::to_json(*result);
}

kv::Result<std::string> alignment_pattern(alignment::AlignmentStage stage,
                                          const std::optional<PlotOptions>& options) {
  const PlotOptions o = options ? *options : PlotOptions::defaults();
  // Wrapped as it is: a new project is not normalised.
  const auto project = model::Project::from_document(alignment::build_alignment_pattern(stage, o));
  // The project is JSON text that is then wrapped as a JSON string, so a reader decodes the string
  // first and parses the project from it.
  KV_TRY(std::string text, project.to_json_pretty());
  return json_string(text);
}

}  // namespace plot
