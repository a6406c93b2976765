#include "drop_handling.h"

#include "gobject_ptr.h"

#include <memory>
#include <utility>

namespace platform::detail {
namespace {

constexpr const char* kUriList = "text/uri-list";

// One web view's state: the outside drag over it, if any. Lives as the widget's data, so that
// the signal handlers below, which GTK disconnects when the widget is disposed, never outlive it.
class DropHandling {
 public:
  explicit DropHandling(std::function<void(DragDropEvent)> report) : report_(std::move(report)) {}
  ~DropHandling() { cancel_pending_leave(); }
  DropHandling(const DropHandling&) = delete;
  DropHandling& operator=(const DropHandling&) = delete;

  static gboolean on_motion(GtkWidget* widget, GdkDragContext* drag, gint x, gint y, guint time,
                            gpointer data);
  static gboolean on_drop(GtkWidget* widget, GdkDragContext* drag, gint x, gint y, guint time,
                          gpointer data);
  static void on_data(GtkWidget* widget, GdkDragContext* drag, gint, gint,
                      GtkSelectionData* selection, guint, guint time, gpointer data);
  static void on_leave(GtkWidget* widget, GdkDragContext* drag, guint, gpointer data);

 private:
  // Whether `drag` is the shell's: it comes from outside this process's widgets (a drag that
  // starts in the page has the web view as its source and stays the engine's).
  bool takes(GdkDragContext* drag) const {
    return drag == drag_ || gtk_drag_get_source_widget(drag) == nullptr;
  }
  void start(GtkWidget* widget, GdkDragContext* drag, guint time);
  void request_list(GtkWidget* widget, guint time);
  void finish();
  void cancel_pending_leave() {
    if (pending_leave_ != 0) g_source_remove(std::exchange(pending_leave_, 0));
  }
  static gboolean leave_now(gpointer data);
  void raise(DragDropEvent::Kind kind, std::vector<std::string> paths = {}) {
    report_(DragDropEvent{.kind = kind, .paths = std::move(paths), .x = x_, .y = y_});
  }

  std::function<void(DragDropEvent)> report_;
  // The outside drag over the view, or a finished one whose list is still on the way. Compared
  // only, never used once finished.
  GdkDragContext* drag_ = nullptr;
  bool active_ = false;      // drag_ is over the view
  bool has_list_ = false;    // it offers a URI list that may name local files
  bool entered_ = false;     // its entered event was raised
  bool dropping_ = false;    // it was dropped; its list is on the way
  int requests_ = 0;         // its lists asked for and not yet received
  double x_ = 0, y_ = 0;     // its last position
  guint pending_leave_ = 0;  // an idle source raising its left event
};

GdkAtom uri_list_target(GdkDragContext* drag) {
  const GdkAtom wanted = gdk_atom_intern_static_string(kUriList);
  for (GList* item = gdk_drag_context_list_targets(drag); item != nullptr; item = item->next) {
    if (GDK_POINTER_TO_ATOM(item->data) == wanted) return wanted;
  }
  return GDK_NONE;
}

void DropHandling::start(GtkWidget* widget, GdkDragContext* drag, guint time) {
  cancel_pending_leave();
  drag_ = drag;
  active_ = true;
  entered_ = dropping_ = false;
  requests_ = 0;
  has_list_ = uri_list_target(drag) != GDK_NONE;
  // The paths are known only once the source has sent its list; entered waits for it.
  if (has_list_) request_list(widget, time);
}

void DropHandling::request_list(GtkWidget* widget, guint time) {
  ++requests_;
  gtk_drag_get_data(widget, drag_, uri_list_target(drag_), time);
}

void DropHandling::finish() {
  cancel_pending_leave();
  active_ = entered_ = dropping_ = has_list_ = false;
  if (requests_ == 0) drag_ = nullptr;
}

gboolean DropHandling::on_motion(GtkWidget* widget, GdkDragContext* drag, gint x, gint y,
                                 guint time, gpointer data) {
  auto* self = static_cast<DropHandling*>(data);
  if (!self->takes(drag)) return FALSE;
  self->x_ = x;
  self->y_ = y;
  if (drag != self->drag_ || !self->active_) {
    self->start(widget, drag, time);
  } else {
    self->cancel_pending_leave();  // back over the view before the left event went out
    if (self->entered_) self->raise(DragDropEvent::Kind::kOver);
  }
  gdk_drag_status(drag, self->has_list_ ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), time);
  return TRUE;  // handled: the engine never sees the drag
}

gboolean DropHandling::on_drop(GtkWidget* widget, GdkDragContext* drag, gint x, gint y, guint time,
                               gpointer data) {
  auto* self = static_cast<DropHandling*>(data);
  if (!self->takes(drag)) return FALSE;
  if (drag != self->drag_ || !self->active_) self->start(widget, drag, time);
  self->cancel_pending_leave();  // GTK reports leaving just before the drop
  self->x_ = x;
  self->y_ = y;
  if (!self->has_list_) {
    gtk_drag_finish(drag, FALSE, FALSE, time);
    const bool entered = self->entered_;
    self->finish();
    if (entered) self->raise(DragDropEvent::Kind::kLeft);
    return TRUE;
  }
  self->dropping_ = true;
  // A list still on the way serves the drop.
  if (self->requests_ == 0) self->request_list(widget, time);
  return TRUE;
}

void DropHandling::on_data(GtkWidget* widget, GdkDragContext* drag, gint, gint,
                           GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* self = static_cast<DropHandling*>(data);
  if (drag != self->drag_ || self->requests_ == 0) return;  // the engine's own request
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  --self->requests_;
  if (!self->active_) {
    if (self->requests_ == 0) self->drag_ = nullptr;
    return;
  }
  const guchar* bytes = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  std::vector<std::string> paths =
      bytes != nullptr && length > 0
          ? paths_from_uri_list(std::string_view(reinterpret_cast<const char*>(bytes),
                                                 static_cast<std::size_t>(length)))
          : std::vector<std::string>{};
  if (self->dropping_) {
    gtk_drag_finish(drag, !paths.empty(), FALSE, time);
    const bool entered = self->entered_;
    self->finish();
    if (paths.empty()) {
      if (entered) self->raise(DragDropEvent::Kind::kLeft);
      return;
    }
    if (!entered) self->raise(DragDropEvent::Kind::kEntered, paths);
    self->raise(DragDropEvent::Kind::kDropped, std::move(paths));
  } else if (paths.empty()) {
    // A list without local files (web addresses): not the shell's to take, and not dropped.
    self->has_list_ = false;
    gdk_drag_status(drag, static_cast<GdkDragAction>(0), time);
  } else if (!self->entered_) {
    self->entered_ = true;
    self->raise(DragDropEvent::Kind::kEntered, std::move(paths));
  }
}

void DropHandling::on_leave(GtkWidget* widget, GdkDragContext* drag, guint, gpointer data) {
  auto* self = static_cast<DropHandling*>(data);
  if (drag != self->drag_ || !self->active_) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // A drop is preceded by a leave: wait until the loop is idle to tell the two apart.
  if (self->pending_leave_ == 0 && !self->dropping_) {
    self->pending_leave_ = g_idle_add(&DropHandling::leave_now, self);
  }
}

gboolean DropHandling::leave_now(gpointer data) {
  auto* self = static_cast<DropHandling*>(data);
  self->pending_leave_ = 0;
  const bool entered = self->entered_;
  self->finish();
  if (entered) self->raise(DragDropEvent::Kind::kLeft);
  return G_SOURCE_REMOVE;
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  const std::string text(uri_list);
  const GStrvPtr uris(g_uri_list_extract_uris(text.c_str()));
  for (gchar** uri = uris.get(); uri != nullptr && *uri != nullptr; ++uri) {
    gchar* host_text = nullptr;
    const GCharPtr path(g_filename_from_uri(*uri, &host_text, nullptr));
    const GCharPtr host(host_text);
    const bool local = host == nullptr || g_ascii_strcasecmp(host.get(), "localhost") == 0;
    if (path != nullptr && local && g_utf8_validate(path.get(), -1, nullptr)) {
      paths.emplace_back(path.get());
    }
  }
  return paths;
}

void take_file_drops(GtkWidget* view, std::function<void(DragDropEvent)> report) {
  auto* handling = new DropHandling(std::move(report));
  g_object_set_data_full(G_OBJECT(view), "lumeta-drop-handling", handling,
                         [](gpointer data) { delete static_cast<DropHandling*>(data); });
  // Connected before the engine's class handlers run, which they pre-empt.
  g_signal_connect(view, "drag-motion", G_CALLBACK(&DropHandling::on_motion), handling);
  g_signal_connect(view, "drag-drop", G_CALLBACK(&DropHandling::on_drop), handling);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(&DropHandling::on_data), handling);
  g_signal_connect(view, "drag-leave", G_CALLBACK(&DropHandling::on_leave), handling);
}

}  // namespace platform::detail
