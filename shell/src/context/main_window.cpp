#include "context/build_application_context.h"

namespace lumeta {

// The values that differ from the shell platform's defaults; every other setting keeps its
// default.
platform::WindowDefinition main_window_definition() {
  platform::WindowDefinition window;
  window.label = "main";
  window.create = true;
  window.url = "index.html";
  window.center = true;
  window.width = 1280.0;
  window.height = 820.0;
  window.min_width = 380.0;
  window.min_height = 620.0;
  window.title = "露米塔";
  return window;
}

}  // namespace lumeta
