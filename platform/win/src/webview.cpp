/*
 * Creates a WebView2 web view in stages, each started from the previous one's asynchronous
 * completion. start asks the loader's factory for an environment, environment_created asks that
 * for a controller, and controller_created sets bounds, settings, the local-origin request
 * handler, the message handler and the bridge script. script_added then navigates to the start
 * URL. Each handler holds only a weak reference to the shared State, so a completion that arrives
 * after the WebView is gone does nothing. Each stage runs inside the callback boundary and a
 * failed creation step is fatal; only start returns a failure to its caller.
 */
#include "webview.h"

#include <utility>

#include "com_object.h"
#include "environment_options.h"
#include "local_requests.h"
#include "platform/os/failure.h"
#include "platform/os/wide_text.h"

namespace platform::win {

std::string webview_creation_error(HRESULT hr) {
  return "runtime error: failed to create webview: " + hresult_description(hr);
}

// Owned by the WebView through a shared pointer and seen weakly by every handler; the referenced
// boundary, workers and queue must outlive it.
struct WebView::State {
  HWND parent;
  detail::WebViewSpec spec;
  CallbackBoundary& boundary;
  std::function<void()> on_created;
  detail::WorkerPool& workers;
  UiThreadQueue& ui;
  ComRef<ICoreWebView2Environment> environment;
  ComRef<ICoreWebView2Controller> controller;
  ComRef<ICoreWebView2> web_view;
  // One no-op completion handler, reused for every reply script, so script results are discarded.
  ComRef<ICoreWebView2ExecuteScriptCompletedHandler> script_done;
  std::shared_ptr<LocalRequests> local_requests;

  State(HWND parent_in, detail::WebViewSpec spec_in, CallbackBoundary& boundary_in,
        std::function<void()> created_in, detail::WorkerPool& workers_in, UiThreadQueue& ui_in)
      : parent(parent_in),
        spec(std::move(spec_in)),
        boundary(boundary_in),
        on_created(std::move(created_in)),
        workers(workers_in),
        ui(ui_in) {}

  [[noreturn]] static void fail(HRESULT hr, SourceLocation where = SourceLocation::current()) {
    fatal("Failed to setup app: " + webview_creation_error(hr), where);
  }
  static void check(HRESULT hr, SourceLocation where = SourceLocation::current()) {
    if (FAILED(hr)) fail(hr, where);
  }

  void environment_created(HRESULT hr, ICoreWebView2Environment* created,
                           const std::weak_ptr<State>& self);
  void controller_created(HRESULT hr, ICoreWebView2Controller* created,
                          const std::weak_ptr<State>& self);
  void apply_settings();
  void script_added(HRESULT hr);
  void message_received(ICoreWebView2WebMessageReceivedEventArgs* args);
};

namespace {

// A handler that forwards to the web view's state while it lives, inside the callback
// boundary; completions for a web view that was closed meanwhile are dropped.
template <class Interface, class Fn>
ComRef<Interface> state_handler(const std::weak_ptr<WebView::State>& weak, Fn fn) {
  // The lambda holds copies of the weak reference and of fn, and forwards whatever arguments the
  // interface's Invoke passes. It returns S_OK even when the state is gone, so the runtime always
  // sees success.
  return make_handler<Interface>([weak, fn](auto... args) -> HRESULT {
    if (auto state = weak.lock()) {
      state->boundary.guarded([&] { fn(*state, args...); });
    }
    return S_OK;
  });
}

}  // namespace

void WebView::State::environment_created(HRESULT hr, ICoreWebView2Environment* created,
                                         const std::weak_ptr<State>& self) {
  // A success with a null environment still fails, as E_UNEXPECTED, so fail always gets a failing
  // code.
  if (FAILED(hr) || !created) fail(FAILED(hr) ? hr : E_UNEXPECTED);
  environment = ComRef<ICoreWebView2Environment>::share(created);
  // Not built with state_handler: when the state is gone, a controller that was made anyway must
  // still be closed here.
  auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [self](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
        auto state = self.lock();
        if (!state) {
          // The window went while the controller was made: close what nobody will use.
          if (SUCCEEDED(result) && controller) controller->Close();
          return S_OK;
        }
        state->boundary.guarded([&] { state->controller_created(result, controller, self); });
        return S_OK;
      });
  check(environment->CreateCoreWebView2Controller(parent, handler.get()));
}

void WebView::State::controller_created(HRESULT hr, ICoreWebView2Controller* created,
                                        const std::weak_ptr<State>& self) {
  if (FAILED(hr) || !created) fail(FAILED(hr) ? hr : E_UNEXPECTED);
  controller = ComRef<ICoreWebView2Controller>::share(created);
  // The call can succeed yet leave the web view null, which the next line rejects.
  check(controller->get_CoreWebView2(web_view.put()));
  if (!web_view) fail(E_UNEXPECTED);

  RECT bounds{};
  GetClientRect(parent, &bounds);
  check(controller->put_Bounds(bounds));
  check(controller->put_IsVisible(TRUE));
  apply_settings();

  // One token serves both registrations and is not kept, so neither handler is removed in this
  // file.
  EventRegistrationToken token{};
  local_requests = std::make_shared<LocalRequests>(environment, spec.answer_local, workers, ui);
  auto on_request = state_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      self, [](State& state, ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        state.local_requests->take(args);
      });
  check(web_view->add_WebResourceRequested(on_request.get(), &token));
  const std::wstring filter = to_wide(std::string(detail::local_origin()) + "/*");
  check(web_view->AddWebResourceRequestedFilter(filter.c_str(), kWebResourceContextAll));

  auto on_message = state_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      self, [](State& state, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        state.message_received(args);
      });
  check(web_view->add_WebMessageReceived(on_message.get(), &token));

  script_done = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
      [](HRESULT, LPCWSTR) -> HRESULT { return S_OK; });

  // The bridge is in place before the first document: navigation starts once it is added.
  auto on_added = state_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      self, [](State& state, HRESULT result, LPCWSTR) { state.script_added(result); });
  check(web_view->AddScriptToExecuteOnDocumentCreated(to_wide(spec.bridge_script).c_str(),
                                                      on_added.get()));
  // Last, once nothing here can fail any more: the window is shown, and the focus that it takes
  // goes on into the web view.
  if (on_created) on_created();
  // on_created may show the window and give it the focus; only then is the focus passed on into
  // the web view.
  if (GetFocus() == parent) controller->MoveFocus(kMoveFocusReasonProgrammatic);
}

// The settings that the shell holds itself, in place before the first navigation: zoom keys and
// developer tools off, and files dropped on the web view left to the window's own drop target.
void WebView::State::apply_settings() {
  ComRef<ICoreWebView2Settings> settings;
  check(web_view->get_Settings(settings.put()));
  if (!settings) fail(E_UNEXPECTED);
  check(settings->put_IsZoomControlEnabled(FALSE));
  check(settings->put_AreDevToolsEnabled(FALSE));
  // Runtimes older than the fourth controller have no such setting; the window's drop target
  // takes the files there all the same.
  ComRef<ICoreWebView2Controller4> controller4;
  if (SUCCEEDED(controller->QueryInterface(ICoreWebView2Controller4::kIid,
                                           reinterpret_cast<void**>(controller4.put()))) &&
      controller4) {
    check(controller4->put_AllowExternalDrop(FALSE));
  }
}

// Runs once the bridge script is registered, so the first document loaded already has it.
void WebView::State::script_added(HRESULT hr) {
  check(hr);
  check(web_view->Navigate(to_wide(spec.start_url).c_str()));
}

void WebView::State::message_received(ICoreWebView2WebMessageReceivedEventArgs* args) {
  CoTaskText message;
  // A message that isn't a string, or a null one, is dropped without a reply.
  if (!args || FAILED(args->TryGetWebMessageAsString(message.put())) || !message.get()) return;
  CoTaskText source;
  if (FAILED(args->get_Source(source.put()))) return;
  // A script returned by the handler is run in the page as the reply; its result is ignored.
  if (auto script = spec.on_message(message.utf8(), source.utf8())) {
    web_view->ExecuteScript(to_wide(*script).c_str(), script_done.get());
  }
}

WebView::WebView(HWND parent, detail::WebViewSpec spec, CallbackBoundary& boundary,
                 std::function<void()> created, detail::WorkerPool& workers, UiThreadQueue& ui)
    : state_(std::make_shared<State>(parent, std::move(spec), boundary, std::move(created), workers,
                                     ui)) {}

WebView::~WebView() {
  // The requests still being answered are completed while the web view is still there.
  state_->local_requests.reset();
  // There is no controller when creation never finished; completions that come later find the
  // state gone.
  if (state_->controller) state_->controller->Close();
}

// Reports only a missing factory or an immediate refusal; failures in the later stages are fatal
// instead of being returned.
detail::Failure WebView::start(const WebView2Loader& loader) {
  const CreateEnvironmentWithOptionsFn create = loader.create_environment();
  if (!create) return webview_creation_error(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  const std::weak_ptr<State> self = state_;
  auto handler = state_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      self, [self](State& state, HRESULT result, ICoreWebView2Environment* environment) {
        state.environment_created(result, environment, self);
      });
  auto options = make_environment_options(state_->spec.browser_arguments);
  std::wstring folder;
  if (state_->spec.data_folder) folder = to_wide(*state_->spec.data_folder);
  // Without a data folder, null is passed rather than an empty string; folder lives until the call
  // returns.
  const HRESULT hr = create(nullptr, state_->spec.data_folder ? folder.c_str() : nullptr,
                            options.get(), handler.get());
  if (FAILED(hr)) return webview_creation_error(hr);
  return std::nullopt;
}

void WebView::fit_to_parent() {
  // Before the controller exists this does nothing; controller_created sets the first bounds
  // itself.
  if (!state_->controller) return;
  RECT bounds{};
  GetClientRect(state_->parent, &bounds);
  state_->controller->put_Bounds(bounds);
}

void WebView::parent_moved() {
  if (state_->controller) state_->controller->NotifyParentWindowPositionChanged();
}

void WebView::focus() {
  if (state_->controller) state_->controller->MoveFocus(kMoveFocusReasonProgrammatic);
}

}  // namespace platform::win
