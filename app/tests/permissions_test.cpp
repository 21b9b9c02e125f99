/*
 * Pins the generated permission data at three stages: the raw catalogue, the expansion of one
 * reference into commands and scopes, and the access list the page ends up with. Each test reads
 * the same lazily built context through one accessor and leaves it unchanged, so the tests can run
 * in any order or alone. Expectations are exact counts and literal lists, mostly compared in
 * order, so a catalogue change that adds, drops or reorders a permission shows up here. The count
 * checks tell that something moved, and the list checks tell what.
 */
#include "app/permissions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/shell/config.h"

namespace {

using permissions::ScopeObject;

// Built on the first call and kept for the rest of the run, so references into the catalogue and
// the access list stay valid in every test. The asset table is empty because the tests read
// permission data only.
const config::AppContext& context() {
  static const config::AppContext ctx = config::generated_context(assets::Table{});
  return ctx;
}

// Keeps order and duplicates, so comparing the result with a literal list also checks the order in
// which commands were granted and that none was granted twice.
std::vector<std::string> names(const std::vector<permissions::GrantedCommand>& commands) {
  std::vector<std::string> out;
  for (const auto& c : commands) out.push_back(c.name);
  return out;
}

TEST(Permissions, CatalogueHoldsEveryNamespaceInKeyOrder) {
  const permissions::Catalogue& cat = context().catalogue;
  std::vector<std::string> keys;
  // Totals over all namespaces. A permission that moves from one namespace to another leaves them
  // unchanged, which is why two of the namespaces get counts of their own below.
  std::size_t perms = 0, sets = 0, scopes = 0;
  for (const auto& [key, m] : cat) {
    keys.push_back(key);
    perms += m.permissions.size();
    sets += m.sets.size();
    // The map key and the identifier stored in the value are two copies of the same name and must
    // agree.
    for (const auto& [id, p] : m.permissions) {
      EXPECT_EQ(id, p.identifier);
      // Both scope lists are optional. A missing one counts as zero entries, and allow and deny
      // entries go into the same sum.
      scopes += p.scope_allow.value_or(std::vector<ScopeObject>{}).size() +
                p.scope_deny.value_or(std::vector<ScopeObject>{}).size();
    }
    EXPECT_TRUE(m.default_permission) << key;
  }
  // Keys are compared as iterated, without sorting, so the catalogue itself has to yield them in
  // this order. "core" comes before "core:app" because a prefix sorts ahead of the longer key.
  EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                            "core:resources", "core:tray", "core:webview", "core:window", "dialog",
                                            "fs", "opener", "updater"}));
  EXPECT_EQ(perms, 491u);
  EXPECT_EQ(sets, 151u);
  EXPECT_EQ(scopes, 149u);
  // These two namespaces hold 140 + 156 = 296 of the 491 permissions. A missing key makes at()
  // throw, which fails the test.
  EXPECT_EQ(cat.at("fs").permissions.size(), 140u);
  EXPECT_EQ(cat.at("core:window").permissions.size(), 156u);
}

TEST(Permissions, ReferencesExpandDownToPermissions) {
  // One reference with the commands and allow scopes it must yield, both in order. An empty list
  // is an expectation too: nothing may come out on that side.
  struct Row {
    const char* reference;
    std::vector<std::string> allow;
    std::vector<ScopeObject> scopes;
  };
  const std::vector<std::string> write_all = {"mkdir", "create",   "copy_file", "remove",     "rename",
                                              "truncate", "ftruncate", "write", "write_file", "write_text_file"};
  // The rows cover sets, single permissions, a permission that carries only scopes (fs:scope-temp)
  // and two permissions that lead to the same command: allow-confirm and allow-ask both grant
  // "message".
  const std::vector<Row> rows = {
      // The two scope-app entries are command names here, not references.
      {"fs:default",
       {"mkdir", "scope-app-index", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "exists", "scope-app-recursive"},
       {}},
      {"fs:allow-download-write-recursive", write_all, {{"path", "$DOWNLOAD"}, {"path", "$DOWNLOAD/**"}}},
      {"fs:allow-app-meta",
       {"read_dir", "stat", "lstat", "fstat", "exists", "size"},
       {{"path", "$APPCONFIG"}, {"path", "$APPDATA"}, {"path", "$APPLOCALDATA"}, {"path", "$APPCACHE"},
        {"path", "$APPLOG"}}},
      {"fs:allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"}, {}},
      {"fs:allow-write-file", {"write_file", "open", "write"}, {}},
      {"fs:scope-temp", {}, {{"path", "$TEMP"}, {"path", "$TEMP/*"}}},
      {"dialog:default", {"message", "save", "open"}, {}},
      {"dialog:allow-confirm", {"message"}, {}},
      {"dialog:allow-ask", {"message"}, {}},
      {"opener:default",
       {"open_url", "reveal_item_in_dir"},
       {{"url", "mailto:*"}, {"url", "tel:*"}, {"url", "http://*"}, {"url", "https://*"}}},
      {"updater:default", {"check", "download", "install", "download_and_install"}, {}},
      {"core:app:default",
       {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener", "remove_listener",
        "supports_multiple_windows"},
       {}},
      // Unknown identifiers and namespaces stand for nothing.
      {"fs:allow-everything", {}, {}},
      {"nowhere:default", {}, {}},
      {"default", {}, {}},
  };
  for (const Row& row : rows) {
    const permissions::Expansion e = permissions::expand(context().catalogue, row.reference);
    EXPECT_EQ(names(e.allow), row.allow) << row.reference;
    EXPECT_EQ(e.scope_allow, row.scopes) << row.reference;
    // None of the rows may produce deny scopes, so the table has no column for them.
    EXPECT_TRUE(e.scope_deny.empty()) << row.reference;
  }
  // The mirror of the allow-confirm row: the same command name comes back, but on the deny side.
  EXPECT_EQ(names(permissions::expand(context().catalogue, "dialog:deny-confirm").deny),
            std::vector<std::string>{"message"});
  // deny-default's two permissions deny nothing in this build.
  EXPECT_TRUE(permissions::expand(context().catalogue, "fs:default").deny.empty());
}

TEST(Permissions, WindowDefaultOnlyQueriesAndTheMaximizeToggle) {
  const permissions::Expansion e = permissions::expand(context().catalogue, "core:window:default");
  const std::vector<std::string> granted = names(e.allow);
  EXPECT_EQ(granted.size(), 28u);
  // Checked by name because it is the one granted command that changes the window, and the loop
  // below must let it through.
  EXPECT_NE(std::find(granted.begin(), granted.end(), "internal_toggle_maximize"), granted.end());
  for (const std::string& c : granted) {
    // rfind with position 0 matches only at the start, so the result is 0 exactly when the name
    // begins with "set_". A name with "set_" further in would pass.
    EXPECT_NE(c.rfind("set_", 0), 0u) << c;
    // Whole names are compared, not substrings. That is why "internal_toggle_maximize" passes
    // although "maximize" is on the list.
    for (const char* forbidden : {"close", "create", "destroy", "hide", "show", "maximize", "minimize"})
      EXPECT_NE(c, forbidden);
  }
  // The group is the bare "window", without the "core:" of the reference. The same short form
  // appears in the "plugin:window|" keys of the golden list.
  for (const auto& c : e.allow) EXPECT_EQ(c.group, "window");
}

TEST(Permissions, FsPermissionsIterateInIdentifierOrder) {
  // The runs of identifier kinds, in the order the manifest yields them.
  std::vector<std::string> runs;
  // Collapses neighbours of the same kind into one entry: two allow- identifiers followed by one
  // deny- identifier would give "allow-*", "deny-*". The expected list then shows the order
  // without naming all 140 permissions.
  for (const auto& [id, p] : context().catalogue.at("fs").permissions) {
    std::string kind = id;
    // An identifier matches at most one of the prefixes. One that matches none keeps its full
    // name, so "scope" forms a run of its own ahead of "scope-*".
    for (const char* prefix : {"allow-", "deny-", "read-", "scope-"})
      if (id.rfind(prefix, 0) == 0) kind = prefix + std::string("*");
    // Only the last run is looked at. A kind that turns up again after another one is added a
    // second time and fails the comparison, so this also proves that each kind is contiguous.
    if (runs.empty() || runs.back() != kind) runs.push_back(kind);
  }
  EXPECT_EQ(runs, (std::vector<std::string>{"allow-*", "create-app-specific-dirs", "deny-*", "read-*", "scope",
                                            "scope-*", "write-all", "write-files"}));
}

// The page's grants as the shell checks them, key by key.
const std::vector<std::string> golden_keys = {
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener",
    "plugin:app|remove_listener", "plugin:app|shell_version", "plugin:app|supports_multiple_windows",
    "plugin:app|version", "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save", "plugin:event|emit",
    "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten", "plugin:fs|exists", "plugin:fs|mkdir",
    "plugin:fs|open", "plugin:fs|read_dir", "plugin:fs|read_file", "plugin:fs|read_text_file",
    "plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next", "plugin:fs|scope-app-index",
    "plugin:fs|scope-app-recursive", "plugin:fs|write", "plugin:fs|write_file", "plugin:image|from_bytes",
    "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba", "plugin:image|size", "plugin:menu|append",
    "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert", "plugin:menu|is_checked",
    "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new", "plugin:menu|popup", "plugin:menu|prepend",
    "plugin:menu|remove", "plugin:menu|remove_at", "plugin:menu|set_accelerator", "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked", "plugin:menu|set_enabled",
    "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text", "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir", "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname",
    "plugin:path|is_absolute", "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve",
    "plugin:path|resolve_directory", "plugin:resources|close", "plugin:tray|get_by_id", "plugin:tray|new",
    "plugin:tray|remove_by_id", "plugin:tray|set_icon", "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu", "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path", "plugin:tray|set_title", "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_position",
    "plugin:webview|webview_size", "plugin:window|activity_name", "plugin:window|available_monitors",
    "plugin:window|current_monitor", "plugin:window|cursor_position", "plugin:window|get_all_windows",
    "plugin:window|inner_position", "plugin:window|inner_size", "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top", "plugin:window|is_closable", "plugin:window|is_decorated",
    "plugin:window|is_enabled", "plugin:window|is_focused", "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable", "plugin:window|is_maximized", "plugin:window|is_minimizable",
    "plugin:window|is_minimized", "plugin:window|is_resizable", "plugin:window|is_visible",
    "plugin:window|monitor_from_point", "plugin:window|outer_position", "plugin:window|outer_size",
    "plugin:window|primary_monitor", "plugin:window|scale_factor", "plugin:window|scene_identifier",
    "plugin:window|theme", "plugin:window|title",
};

TEST(Permissions, PageGrantsResolveToTheGoldenList) {
  const permissions::AccessList& list = context().access;
  std::vector<std::string> keys;
  std::size_t entries = 0;
  // Everything but the window list stays at its default, so the equality check below also fails
  // for an entry that has any other field set.
  permissions::AllowedCommand expected;
  expected.windows = {"main"};
  for (const auto& [key, allowed] : list.allowed) {
    // A key can carry several entries, one for each grant that reached it, so keys and entries are
    // counted apart.
    keys.push_back(key);
    entries += allowed.size();
    for (const auto& e : allowed) EXPECT_EQ(e, expected) << key;
  }
  // The golden list is sorted, and sorting here keeps the comparison independent of the order in
  // which the map yields its keys.
  std::sort(keys.begin(), keys.end());
  // 109 keys but 110 entries: the one extra entry is the second grant of read_file, checked below.
  EXPECT_EQ(keys.size(), 109u);
  EXPECT_EQ(entries, 110u);
  EXPECT_EQ(keys, golden_keys);
  EXPECT_EQ(list.allowed.at("plugin:fs|read_file").size(), 2u);
  // The equality with the golden list already implies this. The loop states the rule by itself, so
  // it still holds if someone updates that list.
  for (const std::string& k : keys) EXPECT_EQ(k.find("updater"), std::string::npos) << k;
  EXPECT_TRUE(list.denied.empty());
  EXPECT_TRUE(list.command_scopes.empty());
  EXPECT_FALSE(list.app_access);

  // Exactly two namespaces have global scopes. "fs" has an entry even though both of its lists are
  // empty, so presence alone does not mean that something is allowed.
  ASSERT_EQ(list.global_scopes.size(), 2u);
  EXPECT_TRUE(list.global_scopes.at("fs").allow.empty());
  EXPECT_TRUE(list.global_scopes.at("fs").deny.empty());
  // The same four URL patterns, in the same order, as the expansion of opener:default above.
  const std::vector<ScopeObject> urls = {{"url", "mailto:*"}, {"url", "tel:*"}, {"url", "http://*"}, {"url", "https://*"}};
  EXPECT_EQ(list.global_scopes.at("opener").allow, urls);
  EXPECT_TRUE(list.global_scopes.at("opener").deny.empty());
}

}  // namespace
