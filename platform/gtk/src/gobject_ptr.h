// Owning pointers for the GLib and WebKit values that the GTK code receives: GObject instances,
// GBytes, GError, strings and string vectors that GLib allocated, main-context sources, and
// WebKit's user scripts.
#pragma once

#include <glib-object.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace platform::detail {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// A string (gchar*) that GLib allocated and g_free releases.
struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

// A null-terminated string vector that g_strfreev releases.
struct GStrfreev {
  void operator()(gchar** vector) const { g_strfreev(vector); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrfreev>;

// A source attached to a main context: detached and released.
struct GSourceDestroy {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};
using GSourcePtr = std::unique_ptr<GSource, GSourceDestroy>;

struct WebKitUserScriptUnref {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};
using WebKitUserScriptPtr = std::unique_ptr<WebKitUserScript, WebKitUserScriptUnref>;

}  // namespace platform::detail
