// The commands of the platform's built-in modules, as constant data.
#pragma once

#include <span>
#include <string_view>

namespace platform {

struct ModuleCommand {
  std::string_view name;  // lower-case words joined by "_"
  bool in_default_group;  // allowed by the module's default group
};

struct ModuleCommands {
  std::string_view module;
  std::span<const ModuleCommand> commands;
};

// The built-in modules, in manifest-key order.
std::span<const ModuleCommands> builtin_module_commands();

// The modules whose default groups the core set names, in its order.
std::span<const std::string_view> core_default_modules();

}  // namespace platform
