#pragma once
// The permission catalogue of the shell's command namespaces (what can be
// granted to the page), and the access list that the page's grants resolve
// to. Both are constant data built once with the application context.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace permissions {

// A one-key object: "path" with a path pattern or "url" with a URL pattern.
struct ScopeObject {
  std::string key;
  std::string value;
  bool operator==(const ScopeObject&) const = default;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allow;
  std::vector<std::string> commands_deny;
  std::optional<std::vector<ScopeObject>> scope_allow;
  std::optional<std::vector<ScopeObject>> scope_deny;
};

// Members are identifiers of the same namespace; in the umbrella namespace
// "core" they are full references ("core:window:default").
struct PermissionSet {
  std::string identifier;
  std::vector<std::string> permissions;
};

struct Manifest {
  std::optional<PermissionSet> default_permission;  // identifier "default"
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionSet, std::less<>> sets;
};

// By namespace key: "core", "core:app" ... "core:window", "dialog", "fs",
// "opener", "updater".
using Catalogue = std::map<std::string, Manifest, std::less<>>;

// Built once per run, with the application context.
Catalogue build_catalogue();

// What a reference stands for once every set is resolved down to
// permissions. Commands carry the group they are called under: "window" for
// "core:window", "fs" for "fs".
struct GrantedCommand {
  std::string group;
  std::string name;
  bool operator==(const GrantedCommand&) const = default;
};
struct Expansion {
  std::vector<GrantedCommand> allow;
  std::vector<GrantedCommand> deny;
  std::vector<ScopeObject> scope_allow;
  std::vector<ScopeObject> scope_deny;
};

// "namespace:identifier", e.g. "fs:allow-write-file", "core:default",
// "core:window:default". An unknown namespace or identifier adds nothing.
Expansion expand(const Catalogue& cat, std::string_view reference);

// ---- The resolved access list ------------------------------------------------

struct AllowedCommand {
  bool local = true;  // only content from the application's own origin
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<std::string> scope_id;
  bool operator==(const AllowedCommand&) const = default;
};

struct GlobalScope {
  std::vector<ScopeObject> allow;
  std::vector<ScopeObject> deny;
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
// Keyed by "plugin:" + group + "|" + command; hashed, since every plugin
// call of the page looks its key up.
using CommandMap = std::unordered_map<std::string, std::vector<AllowedCommand>, TextHash, std::equal_to<>>;

struct AccessList {
  CommandMap allowed;
  CommandMap denied;
  std::map<std::string, GlobalScope, std::less<>> command_scopes;  // by scope id
  std::map<std::string, GlobalScope, std::less<>> global_scopes;   // by plugin
  bool app_access = false;  // the application's own commands are not checked
};

// The grants of the page: references into the catalogue.
const std::vector<std::string_view>& page_grants();

// The grants resolved for one window and local content only.
AccessList resolve(const Catalogue& cat, const std::vector<std::string_view>& grants, std::string_view window);

}  // namespace permissions
