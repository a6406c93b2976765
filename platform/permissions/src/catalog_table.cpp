// The commands of the built-in modules. Each command gets an "allow-" and a "deny-" permission;
// the marked ones are allowed by the module's default group.

#include "catalog_table.h"

namespace platform {
namespace {

constexpr bool D = true;   // in the default group
constexpr bool N = false;  // not in the default group

// Row order does not matter, because module_manifest sorts the permissions and the default list by
// identifier. The default rows are identity and appearance reads such as name, version, locale and
// theme; exit, restart, show, hide, the data-store commands and the setters need an explicit
// allow.
constexpr ModuleCommand kApp[] = {
    {"bundle_kind", D},
    {"default_window_icon", D},
    {"exit", N},
    {"hide", N},
    {"identifier", D},
    {"list_data_stores", N},
    {"locale", D},
    {"name", D},
    {"remove_data_store", N},
    {"restart", N},
    {"set_dock_visible", N},
    {"set_theme", N},
    {"shell_version", D},
    {"show", N},
    {"theme", D},
    {"version", D},
};

// All four are default, so the default group is allow-emit, allow-emit-to, allow-listen and
// allow-unlisten, and the manifest holds eight permissions.
constexpr ModuleCommand kEvent[] = {
    {"emit", D},
    {"emit_to", D},
    {"listen", D},
    {"unlisten", D},
};

// Every image command is in the default group.
constexpr ModuleCommand kImage[] = {
    {"from_bytes", D}, {"from_path", D}, {"new", D}, {"rgba", D}, {"size", D},
};

// Every menu command, including the ones that change menus, is in the default group.
constexpr ModuleCommand kMenu[] = {
    {"append", D},
    {"clear", D},
    {"create_default", D},
    {"get", D},
    {"insert", D},
    {"is_checked", D},
    {"is_enabled", D},
    {"items", D},
    {"new", D},
    {"popup", D},
    {"prepend", D},
    {"remove", D},
    {"remove_at", D},
    {"set_accelerator", D},
    {"set_as_app_menu", D},
    {"set_as_help_menu", D},
    {"set_as_window_menu", D},
    {"set_checked", D},
    {"set_enabled", D},
    {"set_icon", D},
    {"set_text", D},
    {"text", D},
};

// Every path command is in the default group.
constexpr ModuleCommand kPath[] = {
    {"basename", D}, {"dirname", D},   {"extname", D}, {"is_absolute", D},
    {"join", D},     {"normalize", D}, {"resolve", D}, {"resolve_directory", D},
};

// The only resources command, close, is in the default group.
constexpr ModuleCommand kResources[] = {
    {"close", D},
};

// Every tray command is in the default group.
constexpr ModuleCommand kTray[] = {
    {"get", D},
    {"is_visible", D},
    {"new", D},
    {"rect", D},
    {"remove", D},
    {"set_icon", D},
    {"set_icon_as_template", D},
    {"set_menu", D},
    {"set_menu_on_left_click", D},
    {"set_title", D},
    {"set_tooltip", D},
    {"set_visible", D},
};

// Only the four reads list, position, size and zoom_level are default; creating, moving,
// navigating, showing and every other change need an explicit allow.
constexpr ModuleCommand kWebview[] = {
    {"clear_browsing_data", N},
    {"close", N},
    {"create", N},
    {"create_window", N},
    {"hide", N},
    {"list", D},
    {"navigate", N},
    {"position", D},
    {"reparent", N},
    {"set_auto_resize", N},
    {"set_background_color", N},
    {"set_focus", N},
    {"set_position", N},
    {"set_size", N},
    {"set_zoom", N},
    {"show", N},
    {"size", D},
    {"zoom_level", D},
};

// The default rows are reads, such as the monitor queries, inner and outer position and size, the
// is_ flags, list, scale_factor, theme and title. Every command that changes a window, from center
// to unminimize, needs an explicit allow.
constexpr ModuleCommand kWindow[] = {
    {"available_monitors", D},
    {"center", N},
    {"close", N},
    {"create", N},
    {"current_monitor", D},
    {"cursor_position", D},
    {"destroy", N},
    {"has_shadow", D},
    {"hide", N},
    {"inner_position", D},
    {"inner_size", D},
    {"is_always_on_top", D},
    {"is_closable", D},
    {"is_content_protected", D},
    {"is_decorated", D},
    {"is_enabled", D},
    {"is_focused", D},
    {"is_fullscreen", D},
    {"is_maximizable", D},
    {"is_maximized", D},
    {"is_minimizable", D},
    {"is_minimized", D},
    {"is_on_all_workspaces", D},
    {"is_resizable", D},
    {"is_visible", D},
    {"list", D},
    {"maximize", N},
    {"minimize", N},
    {"monitor_from_point", D},
    {"outer_position", D},
    {"outer_size", D},
    {"primary_monitor", D},
    {"request_user_attention", N},
    {"scale_factor", D},
    {"set_always_on_bottom", N},
    {"set_always_on_top", N},
    {"set_background_color", N},
    {"set_badge_count", N},
    {"set_badge_label", N},
    {"set_closable", N},
    {"set_content_protected", N},
    {"set_cursor_grab", N},
    {"set_cursor_icon", N},
    {"set_cursor_position", N},
    {"set_cursor_visible", N},
    {"set_decorations", N},
    {"set_effects", N},
    {"set_enabled", N},
    {"set_focus", N},
    {"set_focusable", N},
    {"set_fullscreen", N},
    {"set_icon", N},
    {"set_ignore_cursor_events", N},
    {"set_max_size", N},
    {"set_maximizable", N},
    {"set_min_size", N},
    {"set_minimizable", N},
    {"set_opacity", N},
    {"set_overlay_icon", N},
    {"set_parent", N},
    {"set_position", N},
    {"set_progress_bar", N},
    {"set_resizable", N},
    {"set_shadow", N},
    {"set_size", N},
    {"set_size_constraints", N},
    {"set_skip_taskbar", N},
    {"set_theme", N},
    {"set_title", N},
    {"set_title_bar_style", N},
    {"set_visible_on_all_workspaces", N},
    {"show", N},
    {"start_dragging", N},
    {"start_resize_dragging", N},
    {"theme", D},
    {"title", D},
    {"toggle_maximize", N},
    {"unmaximize", N},
    {"unminimize", N},
};

// In manifest-key order: "core:app" < "core:event" < ... < "core:window".
constexpr ModuleCommands kModules[] = {
    {"app", kApp},   {"event", kEvent},     {"image", kImage},
    {"menu", kMenu}, {"path", kPath},       {"resources", kResources},
    {"tray", kTray}, {"webview", kWebview}, {"window", kWindow},
};

// Names all nine modules in an order of its own, which core_manifest keeps, so the "core" default
// group switches on each module's default group.
constexpr std::string_view kCoreDefaults[] = {
    "path", "event", "window", "webview", "app", "image", "resources", "menu", "tray",
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const ModuleCommands> builtin_module_commands() {
  return kModules;
}

// Likewise a view of a static array.
std::span<const std::string_view> core_default_modules() {
  return kCoreDefaults;
}

}  // namespace platform
