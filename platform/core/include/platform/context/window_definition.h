// One window's settings. Member initialisers are the shell platform's defaults; a program sets
// only what it wants otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Passed whole to the backend's create_window; App::State itself reads only label, create, url and
// data_directory.
struct WindowDefinition {
  enum class TitleBarStyle { kVisible, kTransparent, kOverlay };
  enum class ScrollBarStyle { kDefault, kFluentOverlay };
  enum class Theme { kLight, kDark };
  // One colour with 8 bits per channel, in member order red, green, blue, alpha.
  struct Rgba {
    std::uint8_t r, g, b, a;
  };

  // Records the window among the open windows and names it in every loop callback and run event;
  // once the last recorded window is destroyed, the run asks to exit.
  std::string label = "main";
  // When false, the definition is skipped at ready and no window or web view is made for it.
  bool create = true;
  // A path of an embedded page on the local origin ("index.html" stands for the origin's root),
  // or an absolute external address.
  std::string url = "index.html";
  std::optional<std::string> user_agent;
  bool drag_drop = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800.0;
  double height = 600.0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> prevent_overflow_margin;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = "";
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_class;
  bool no_redirection_bitmap = false;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::kVisible;
  std::optional<std::array<double, 2>> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Rgba> background_color;
  bool scripts_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  // When set, used as the profile folder as given; otherwise the folder is the local data folder
  // joined with the config identifier, for example identifier "demo" under that folder. Either
  // way, it is checked and then created before the web view.
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::kDefault;
  bool general_autofill_enabled = true;
};

}  // namespace platform
