// The configuration record that a program hands to the shell platform.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/context/window_definition.h"

namespace platform {

struct SecuritySettings {
  enum class Pattern { kPlain, kIsolated };
  std::optional<std::string> csp;
  std::optional<std::string> development_csp;
  std::vector<std::string> capabilities;
  std::optional<std::map<std::string, std::string>> headers;
  std::vector<std::string> local_file_scope;
  Pattern pattern = Pattern::kPlain;
  bool freeze_prototype = false;
};

struct AppSettings {
  // Walked in order when the loop is ready; each definition whose create flag is set gets a native
  // window and a web view.
  std::vector<WindowDefinition> windows;
  SecuritySettings security;
};

struct BuildSettings {
  std::optional<std::string> frontend_folder;
};

struct BundleSettings {
  std::vector<std::string> icon;
};

// Moved into the shared state at set-up; each built-in module then keeps a pointer to its own
// entry in modules, so those entries must stay in place while the state lives.
struct ShellConfig {
  std::optional<std::string> schema;
  std::optional<std::string> product_name;
  std::optional<std::string> program_file_name;
  std::optional<std::string> version;
  // Joined to the user's local data folder to form a window's profile folder when that window
  // names no data directory.
  std::string identifier;
  AppSettings app;
  BuildSettings build;
  BundleSettings bundle;
  // Module name to its settings as JSON text.
  std::map<std::string, std::string> modules;
};

}  // namespace platform
