// The Linux backend: GTK 3 windows, WebKitGTK 4.1 web views, the GTK main loop.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "drop_handling.h"
#include "gobject_ptr.h"
#include "main_context_queue.h"
#include "platform/core/backend.h"
#include "platform/core/loop_guard.h"
#include "platform/core/worker_pool.h"
#include "posted_message.h"
#include "scheme_handler.h"
#include "website_data.h"

namespace platform::detail {
namespace {

constexpr const char* kScheme = "lumeta";
constexpr const char* kMessageHandler = "lumeta";

class GtkBackend;

// What the engine's callbacks for one web view need. Each registration with the engine (the
// scheme handler, the script-message handler, the view's destroy handler) holds a share of it,
// released by the engine with the registration, so no callback can reach a freed record. Once
// the view is destroyed the callbacks find `view` empty and do nothing.
struct WebViewRecord {
  WebViewSpec spec;
  GtkBackend* backend = nullptr;
  WebKitWebView* view = nullptr;  // owned by its window; null once destroyed
};

using SharedRecord = std::shared_ptr<WebViewRecord>;

// A share of `record` as the user data of an engine callback, with its release function.
gpointer share(const SharedRecord& record) {
  return new SharedRecord(record);
}
void release_share(gpointer data, GClosure* = nullptr) {
  delete static_cast<SharedRecord*>(data);
}
WebViewRecord& shared_record(gpointer data) {
  return **static_cast<SharedRecord*>(data);
}

struct WindowRecord {
  std::string label;
  GtkWidget* window = nullptr;  // owned by GTK's toplevel list until destroyed
  SharedRecord webview;
  bool centred = false;
  // Applied when the web view is created: the window stays hidden until then.
  bool visible = false;
  bool focus = false;
};

class GtkBackend final : public Backend {
 public:
  bool runtime_available() const override { return true; }

  std::optional<std::string> local_data_folder() const override {
    return user_data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                            &password_entry_home);
  }
  Failure profile_folder_error(const std::string& folder) const override {
    return detail::profile_folder_error(folder);
  }

  Failure create_window(const WindowDefinition& definition, const DefaultWindowIcon* icon) override;
  Failure create_webview(const std::string& label, WebViewSpec spec) override;
  void show_missing_runtime_dialog() override {}
  void destroy_window(const std::string& label) override;
  int run(LoopHost& host) override;
  void quit(int code) override;
  void release_all() override;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  static gboolean on_map(GtkWidget* widget, GdkEvent*, gpointer data);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer data);
  void report_drag(const std::string& label, DragDropEvent event);
  void guarded(const std::function<void()>& fn);
  WindowRecord* find(const std::string& label);

  // The workers hand their answers to the main thread through the queue; the loop's end stops
  // them before anything they use goes (see run).
  MainContextQueue main_queue_;
  WorkerPool workers_{request_worker_count()};
  SchemeRequests scheme_requests_{workers_, main_queue_};
  std::map<std::string, std::unique_ptr<WindowRecord>> windows_;
  LoopHost* host_ = nullptr;
  LoopGuard guard_;
  int exit_code_ = 0;
  bool quit_requested_ = false;
  bool running_ = false;
};

void GtkBackend::guarded(const std::function<void()>& fn) {
  guard_.call(fn, [this] { quit(0); });
}

WindowRecord* GtkBackend::find(const std::string& label) {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

// Centres the window with its frame in the primary monitor's work area.
void centre_in_work_area(GtkWindow* window, int frame_width, int frame_height) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  gtk_window_move(window, area.x + (area.width - frame_width) / 2,
                  area.y + (area.height - frame_height) / 2);
}

GObjectPtr<GdkPixbuf> pixbuf_from_icon(const DefaultWindowIcon& icon) {
  if (icon.width == 0 || icon.height == 0 ||
      icon.pixels.size() != std::size_t{icon.width} * icon.height * 4) {
    return nullptr;
  }
  const GBytesPtr bytes(g_bytes_new(icon.pixels.data(), icon.pixels.size()));
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width) * 4));
}

Failure GtkBackend::create_window(const WindowDefinition& definition,
                                  const DefaultWindowIcon* icon) {
  auto record = std::make_unique<WindowRecord>();
  record->label = definition.label;
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (widget == nullptr) return std::string("failed to create the window");
  GtkWindow* window = GTK_WINDOW(widget);
  record->window = widget;

  gtk_window_set_title(window, definition.title.c_str());
  // GTK sizes are logical pixels: the scale factor is applied by GDK.
  const int width = static_cast<int>(std::lround(definition.width));
  const int height = static_cast<int>(std::lround(definition.height));
  gtk_window_set_default_size(window, width, height);
  if (definition.min_width || definition.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(definition.min_width.value_or(0)));
    hints.min_height = static_cast<int>(std::lround(definition.min_height.value_or(0)));
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(window, definition.resizable);
  gtk_window_set_decorated(window, definition.decorations);
  gtk_window_set_deletable(window, definition.closable);
  gtk_window_set_skip_taskbar_hint(window, definition.skip_taskbar);
  gtk_window_set_keep_above(window, definition.always_on_top);
  gtk_window_set_keep_below(window, definition.always_on_bottom);
  gtk_window_set_accept_focus(window, definition.focusable);
  gtk_window_set_focus_on_map(window, definition.focus);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NORMAL);
  if (icon != nullptr) {
    if (const GObjectPtr<GdkPixbuf> pixbuf = pixbuf_from_icon(*icon)) {
      gtk_window_set_icon(window, pixbuf.get());
    }
  }
  if (definition.center) centre_in_work_area(window, width, height);
  record->centred = !definition.center;

  g_signal_connect(widget, "delete-event", G_CALLBACK(&GtkBackend::on_delete), this);
  g_signal_connect(widget, "destroy", G_CALLBACK(&GtkBackend::on_destroy), this);
  g_signal_connect(widget, "map-event", G_CALLBACK(&GtkBackend::on_map), record.get());
  g_object_set_data_full(G_OBJECT(widget), "lumeta-label", g_strdup(definition.label.c_str()),
                         g_free);
  if (definition.maximized) gtk_window_maximize(window);
  record->visible = definition.visible;
  record->focus = definition.focus;
  windows_[definition.label] = std::move(record);
  return std::nullopt;
}

// Once the window manager has framed the window, centre the frame itself.
gboolean GtkBackend::on_map(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  if (record->centred) return FALSE;
  record->centred = true;
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (gdk_window == nullptr) return FALSE;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  centre_in_work_area(GTK_WINDOW(widget), frame.width, frame.height);
  return FALSE;
}

// The engine's view. A few of the engine's own allocations while it constructs one are
// unreachable for the leak checker at exit, and none of their frames inside the engine has a
// name: the sanitizer run's suppressions name this function for them. Nothing of ours is
// allocated under it.
[[gnu::noinline]] WebKitWebView* new_engine_view(WebKitWebContext* context,
                                                 WebKitUserContentManager* content) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                      "user-content-manager", content, nullptr));
}

Failure GtkBackend::create_webview(const std::string& label, WebViewSpec spec) {
  WindowRecord* window = find(label);
  if (window == nullptr) return "no window labelled " + label;
  GObjectPtr<WebKitWebContext> context = make_web_context(spec.data_folder);
  auto record = std::make_shared<WebViewRecord>();
  record->spec = std::move(spec);
  record->backend = this;

  webkit_web_context_register_uri_scheme(context.get(), kScheme, &GtkBackend::on_scheme_request,
                                         share(record), [](gpointer data) { release_share(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const WebKitUserScriptPtr script(webkit_user_script_new(
      record->spec.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content.get(), script.get());
  g_signal_connect_data(content.get(), "script-message-received::lumeta",
                        G_CALLBACK(&GtkBackend::on_script_message), share(record), &release_share,
                        GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler(content.get(), kMessageHandler);

  // The view holds the context and the content manager from here on.
  WebKitWebView* view = new_engine_view(context.get(), content.get());
  record->view = view;
  g_signal_connect_data(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                          shared_record(data).view = nullptr;
                        }),
                        share(record), &release_share, GConnectFlags{});
  // No developer tools: the platform's one default, the same on every backend. The engine has no
  // zoom keys of its own, so none is turned on.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), FALSE);
  take_file_drops(GTK_WIDGET(view),
                  [this, label](DragDropEvent event) { report_drag(label, std::move(event)); });
  gtk_container_add(GTK_CONTAINER(window->window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  window->webview = std::move(record);
  if (window->visible) {
    gtk_widget_show(window->window);
    if (window->focus) gtk_window_present(GTK_WINDOW(window->window));
  }
  webkit_web_view_load_uri(view, window->webview->spec.start_url.c_str());
  return std::nullopt;
}

void GtkBackend::report_drag(const std::string& label, DragDropEvent event) {
  if (host_ != nullptr) guarded([&] { host_->on_drag_drop(label, std::move(event)); });
}

void GtkBackend::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  WebViewRecord* record = &shared_record(data);
  if (record->view == nullptr) {
    const GErrorPtr error(
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the web view is gone"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  record->backend->scheme_requests_.take(request, record->spec.answer_local);
}

void GtkBackend::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                   gpointer data) {
  WebViewRecord* record = &shared_record(data);
  if (record->view == nullptr) return;
  GtkBackend* self = record->backend;
  const std::optional<PostedMessage> posted =
      read_posted_message(webkit_javascript_result_get_js_value(result));
  if (!posted) return;
  self->guarded([&] {
    if (auto reply = record->spec.on_message(posted->text, posted->page_url)) {
      webkit_web_view_evaluate_javascript(record->view, reply->c_str(),
                                          static_cast<gssize>(reply->size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    }
  });
}

gboolean GtkBackend::on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkBackend*>(data);
  const std::string label =
      static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "lumeta-label"));
  self->guarded([&] { self->host_->on_close_requested(label); });
  return TRUE;  // the shell destroys the window itself unless the request was answered
}

void GtkBackend::on_destroy(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<GtkBackend*>(data);
  const std::string label =
      static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "lumeta-label"));
  auto found = self->windows_.find(label);
  if (found == self->windows_.end() || found->second->window != widget) return;
  auto record = std::move(found->second);
  self->windows_.erase(found);
  if (self->host_ != nullptr) self->guarded([&] { self->host_->on_destroyed(label); });
}

void GtkBackend::destroy_window(const std::string& label) {
  if (WindowRecord* record = find(label)) gtk_widget_destroy(record->window);
}

int GtkBackend::run(LoopHost& host) {
  host_ = &host;
  guarded([&] { host.on_ready(); });
  if (!quit_requested_) {
    running_ = true;
    gtk_main();
    running_ = false;
  }
  // Nobody runs the main context from here on. The workers end now, on this thread, and the
  // answers they left are released here unused, with the requests that waited for them: no
  // worker is left to touch them, also while the process exits.
  workers_.stop();
  main_queue_.drop();
  scheme_requests_.drop_all();
  guard_.rethrow_if_failed();
  return exit_code_;
}

void GtkBackend::quit(int code) {
  exit_code_ = code;
  if (quit_requested_) return;
  quit_requested_ = true;
  if (running_) gtk_main_quit();
}

void GtkBackend::release_all() {
  host_ = nullptr;
  while (!windows_.empty()) {
    GtkWidget* widget = windows_.begin()->second->window;
    windows_.erase(windows_.begin());
    gtk_widget_destroy(widget);
  }
}

}  // namespace

std::variant<std::unique_ptr<Backend>, std::string> create_backend() {
  // The program takes no command-line arguments: GTK gets none.
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::string("failed to initialize GTK: cannot open the display");
  }
  return std::unique_ptr<Backend>(std::make_unique<GtkBackend>());
}

std::string_view local_origin() {
  return "lumeta://localhost";
}

std::string_view bridge_post_function() {
  return posted_message_function();
}

}  // namespace platform::detail
