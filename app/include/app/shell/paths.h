#pragma once
// The per-user application data folder: $XDG_CONFIG_HOME (else
// $HOME/.config) joined with the application identifier.
#include <string>

#include "zarvik-core/base/result.h"

namespace paths {

// Fails with "unknown path" when neither variable gives an absolute folder.
kv::Result<std::string> resolve_app_data_dir(const std::string& identifier);

// The folder, created with its parents when missing; fails with
// "Could not resolve app data dir: {}" or "Could not create app data dir: {}".
kv::Result<std::string> app_data_dir(const std::string& identifier);

// Creates the folder and every missing parent; 0 or an errno value.
int create_dirs(const std::string& dir);

}  // namespace paths
