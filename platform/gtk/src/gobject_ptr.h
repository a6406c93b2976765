// An owning pointer for GObject instances.
#pragma once

#include <glib-object.h>

#include <memory>

namespace platform::detail {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace platform::detail
