#include "fake_objects.h"

#include <objbase.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_log.h"
#include "fake_queue.h"
#include "file_drag.h"
#include "platform/os/wide_text.h"

namespace fake_webview2 {

using platform::win::ComObject;
using platform::win::ComRef;
using platform::win::to_utf8;
using platform::win::to_wide;

namespace {

// A method that the program has no reason to call: a call is logged as "unexpected_call" with
// the interface (the class's kInterface) and the method that it reached.
#define FAKE_UNEXPECTED(name, ...)                       \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { \
    return unexpected_call(kInterface, #name);           \
  }

// The copy is allocated with CoTaskMemAlloc, so the caller frees it with CoTaskMemFree, as COM out
// strings require. The terminator is copied too. Returns null when the allocation fails.
LPWSTR co_task_copy(const std::wstring& text) {
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (out) std::memcpy(out, text.c_str(), bytes);
  return out;
}

// Reads 4096-byte chunks until Read fails or returns no bytes. A null stream gives an empty body.
std::string read_all(IStream* stream) {
  std::string bytes;
  if (!stream) return bytes;
  char buffer[4096];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) {
    bytes.append(buffer, got);
  }
  return bytes;
}

// The program hands the response back to the runtime without reading it.
class FakeResponse final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  // Names the interface in the unexpected_call records of this class.
  static constexpr char kInterface[] = "ICoreWebView2WebResourceResponse";
  FakeResponse(std::string body, int status, std::wstring reason, std::wstring headers)
      : body(std::move(body)),
        status(status),
        reason(std::move(reason)),
        headers(std::move(headers)) {}
  // No accessor is expected. The fields are read only by report_answer when the answer is logged.
  FAKE_UNEXPECTED(get_Content, IStream**)
  FAKE_UNEXPECTED(put_Content, IStream*)
  FAKE_UNEXPECTED(get_Headers, IUnknown**)
  FAKE_UNEXPECTED(get_StatusCode, int*)
  FAKE_UNEXPECTED(put_StatusCode, int)
  FAKE_UNEXPECTED(get_ReasonPhrase, LPWSTR*)
  FAKE_UNEXPECTED(put_ReasonPhrase, LPCWSTR)
  std::string body;
  int status;
  std::wstring reason;
  std::wstring headers;
};

// Logs a call that comes from another thread than the one that made the object: the runtime's
// objects belong to the UI thread's apartment.
class ThreadBound {
 public:
  // Compares the calling thread with owner_ and logs the call's name on a mismatch; the call
  // itself still goes ahead.
  void check_thread(const char* what) const {
    if (GetCurrentThreadId() != owner_) log_event("off_thread", {{"call", json_text(what)}});
  }

 private:
  // Set by the default member initializer, so it records the thread that constructed the object.
  DWORD owner_ = GetCurrentThreadId();
};

// A COM object of the stand-in whose reference counting is checked for its thread too.
template <class Interface>
class BoundObject : public ComObject<Interface>, public ThreadBound {
 public:
  // Reference counting on a foreign thread is logged as well, as "AddRef" or "Release", before the
  // count changes.
  ULONG STDMETHODCALLTYPE AddRef() override {
    check_thread("AddRef");
    return ComObject<Interface>::AddRef();
  }
  ULONG STDMETHODCALLTYPE Release() override {
    check_thread("Release");
    return ComObject<Interface>::Release();
  }
};

class FakeRequest final : public BoundObject<ICoreWebView2WebResourceRequest> {
 public:
  static constexpr char kInterface[] = "ICoreWebView2WebResourceRequest";
  explicit FakeRequest(std::wstring uri) : uri_(std::move(uri)) {}
  // Under the "uri" failure the out pointer is set to null and E_OUTOFMEMORY is returned.
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    check_thread("get_Uri");
    if (setting(L"LUMETA_FAKE_WEBVIEW2_FAIL") == "uri") {
      *uri = nullptr;
      return E_OUTOFMEMORY;
    }
    *uri = co_task_copy(uri_);
    return S_OK;
  }
  FAKE_UNEXPECTED(put_Uri, LPCWSTR)
  FAKE_UNEXPECTED(get_Method, LPWSTR*)
  FAKE_UNEXPECTED(put_Method, LPCWSTR)
  FAKE_UNEXPECTED(get_Content, IStream**)
  FAKE_UNEXPECTED(put_Content, IStream*)
  FAKE_UNEXPECTED(get_Headers, IUnknown**)

 private:
  std::wstring uri_;
};

// FakeDeferral and report_answer use FakeRequestArgs before its definition, so both are declared
// first.
class FakeRequestArgs;
void report_answer(FakeRequestArgs& args, bool deferred);
// How many requests the program holds deferred at the moment.
int outstanding = 0;

// Reports the request's answer once the program completes it, and a deferral that the program
// lets go without completing it ("deferral_dropped": the runtime would wait for it forever).
class FakeDeferral final : public BoundObject<ICoreWebView2Deferral> {
 public:
  // Holds the request's arguments, and with them the response put on them, until Complete reports
  // the answer.
  explicit FakeDeferral(ComRef<FakeRequestArgs> args) : args_(std::move(args)) {}
  ~FakeDeferral() override;
  HRESULT STDMETHODCALLTYPE Complete() override;

 private:
  ComRef<FakeRequestArgs> args_;
};

// uri is declared before request_, so it is built from the parameter before the parameter is moved
// into the FakeRequest. Swapping those declarations would leave uri empty.
class FakeRequestArgs final : public BoundObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  static constexpr char kInterface[] = "ICoreWebView2WebResourceRequestedEventArgs";
  explicit FakeRequestArgs(std::wstring uri)
      : uri(uri),
        request_(ComRef<ICoreWebView2WebResourceRequest>::adopt(new FakeRequest(std::move(uri)))) {}
  // Hands out the one request with one more reference each time it is asked.
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    check_thread("get_Request");
    *request = request_.get();
    request_->AddRef();
    return S_OK;
  }
  // Gives null with S_OK while no response has been put.
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    check_thread("get_Response");
    *response = response_.get();
    if (*response) (*response)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    check_thread("put_Response");
    // A later put replaces the earlier response, so only the last one is reported.
    response_ = ComRef<ICoreWebView2WebResourceResponse>::share(response);
    return S_OK;
  }
  // Under the "deferral" failure nothing is deferred and the out pointer is null.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    check_thread("GetDeferral");
    if (setting(L"LUMETA_FAKE_WEBVIEW2_FAIL") == "deferral") {
      *deferral = nullptr;
      return E_OUTOFMEMORY;
    }
    // deferred stops load from reporting the answer when the handler returns; the deferral reports
    // it instead. Each call makes a new deferral and adds one to outstanding.
    deferred = true;
    ++outstanding;
    *deferral = new FakeDeferral(ComRef<FakeRequestArgs>::share(this));
    return S_OK;
  }
  FAKE_UNEXPECTED(get_ResourceContext, int*)
  FakeResponse* response() const { return static_cast<FakeResponse*>(response_.get()); }

  const std::wstring uri;
  bool deferred = false;

 private:
  ComRef<ICoreWebView2WebResourceRequest> request_;
  ComRef<ICoreWebView2WebResourceResponse> response_;
};

// Only the first Complete reports and releases the arguments. Any later call finds args_ empty and
// logs "deferral_completed_again".
HRESULT STDMETHODCALLTYPE FakeDeferral::Complete() {
  check_thread("Complete");
  if (!args_) {
    log_event("deferral_completed_again", {});
    return S_OK;
  }
  // The answer is reported before outstanding drops, so the record still counts this request. With
  // two deferred, completing the first logs outstanding 2.
  report_answer(*args_.get(), true);
  --outstanding;
  args_.reset();
  return S_OK;
}

// args_ is still held only when the deferral is released without Complete.
FakeDeferral::~FakeDeferral() {
  if (args_) log_event("deferral_dropped", {{"uri", json_text(args_->uri.c_str())}});
}

// The answer that the program gave, once it is final: when the handler returns without a
// deferral, or when the deferral completes.
void report_answer(FakeRequestArgs& args, bool deferred) {
  // The URI is read from the arguments, not from the request object, so it is logged even under
  // the "uri" failure.
  const wchar_t* uri = args.uri.c_str();
  // Logs the response's status, reason, headers and body length, plus the body's first 64 bytes
  // escaped by json_text.
  if (FakeResponse* response = args.response()) {
    log_event("response",
              {{"uri", json_text(uri)},
               {"status", json_number(response->status)},
               {"reason", json_text(response->reason.c_str())},
               {"headers", json_text(response->headers.c_str())},
               {"body_length", json_number(static_cast<long long>(response->body.size()))},
               {"body_head", json_text(response->body.substr(0, 64))},
               {"deferred", json_bool(deferred)},
               {"outstanding", json_number(outstanding)}});
  } else {
    // Logged when the handler, or the deferral's completion, leaves no response on the arguments.
    log_event("no_response", {{"uri", json_text(uri)}, {"deferred", json_bool(deferred)}});
  }
}

// The web message as the handler sees it: its source and text, each handed out as a new CoTaskMem
// copy.
class FakeMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  static constexpr char kInterface[] = "ICoreWebView2WebMessageReceivedEventArgs";
  FakeMessageArgs(std::wstring source, std::wstring text)
      : source_(std::move(source)), text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    *source = co_task_copy(source_);
    return S_OK;
  }
  FAKE_UNEXPECTED(get_WebMessageAsJson, LPWSTR*)
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    *text = co_task_copy(text_);
    return S_OK;
  }

 private:
  std::wstring source_;
  std::wstring text_;
};

// A boolean setting that logs what the program puts; the program reads none.
#define FAKE_SETTING(name)                                                                  \
  FAKE_UNEXPECTED(get_##name, BOOL*)                                                        \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override {                               \
    log_event("setting",                                                                    \
              {{"name", json_text(std::string_view(#name))}, {"value", json_bool(value)}}); \
    return S_OK;                                                                            \
  }

// For each setting the getter is unexpected and the setter logs its name and value.
class FakeSettings final : public ComObject<ICoreWebView2Settings> {
 public:
  static constexpr char kInterface[] = "ICoreWebView2Settings";
  FAKE_SETTING(IsScriptEnabled)
  FAKE_SETTING(IsWebMessageEnabled)
  FAKE_SETTING(AreDefaultScriptDialogsEnabled)
  FAKE_SETTING(IsStatusBarEnabled)
  FAKE_SETTING(AreDevToolsEnabled)
  FAKE_SETTING(AreDefaultContextMenusEnabled)
  FAKE_SETTING(AreHostObjectsAllowed)
  FAKE_SETTING(IsZoomControlEnabled)
  FAKE_SETTING(IsBuiltInErrorPageEnabled)
};

// LUMETA_FAKE_WEBVIEW2_DRAG: paths separated by '|' that are dragged onto the web view (through
// OLE, as another program drags them) once its first page has loaded.
std::vector<std::wstring> paths_to_drag() {
  // Splits the setting at '|'. "C:\\a|D:\\b" gives two paths. A trailing '|' adds nothing, "a||b"
  // yields an empty path between a and b, and an unset variable gives none.
  std::vector<std::wstring> paths;
  const std::wstring all = to_wide(setting(L"LUMETA_FAKE_WEBVIEW2_DRAG"));
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(L'|', start);
    if (end == std::wstring::npos) end = all.size();
    paths.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

class FakeWebView final : public ComObject<ICoreWebView2> {
 public:
  static constexpr char kInterface[] = "ICoreWebView2";
  // host_ is null when no host window could be made; the drag and the close request skip it then.
  explicit FakeWebView(HWND host) : host_(host) {}
  // The single FakeSettings object is handed out with one more reference each time.
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    *settings = settings_.get();
    settings_->AddRef();
    return S_OK;
  }
  FAKE_UNEXPECTED(get_Source, LPWSTR*)
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    // load runs from the queue after Navigate has returned, never inside it. The captured
    // reference keeps the web view alive until then.
    log_event("navigate", {{"uri", json_text(uri)}});
    ComRef<ICoreWebView2> self = ComRef<ICoreWebView2>::share(this);
    std::wstring target = uri;
    post([self, target] { static_cast<FakeWebView*>(self.get())->load(target); });
    return S_OK;
  }
  FAKE_UNEXPECTED(NavigateToString, LPCWSTR)
  FAKE_UNEXPECTED(add_NavigationStarting, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_NavigationStarting, EventRegistrationToken)
  FAKE_UNEXPECTED(add_ContentLoading, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_ContentLoading, EventRegistrationToken)
  FAKE_UNEXPECTED(add_SourceChanged, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_SourceChanged, EventRegistrationToken)
  FAKE_UNEXPECTED(add_HistoryChanged, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_HistoryChanged, EventRegistrationToken)
  FAKE_UNEXPECTED(add_NavigationCompleted, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_NavigationCompleted, EventRegistrationToken)
  FAKE_UNEXPECTED(add_FrameNavigationStarting, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_FrameNavigationStarting, EventRegistrationToken)
  FAKE_UNEXPECTED(add_FrameNavigationCompleted, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_FrameNavigationCompleted, EventRegistrationToken)
  FAKE_UNEXPECTED(add_ScriptDialogOpening, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_ScriptDialogOpening, EventRegistrationToken)
  FAKE_UNEXPECTED(add_PermissionRequested, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_PermissionRequested, EventRegistrationToken)
  FAKE_UNEXPECTED(add_ProcessFailed, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_ProcessFailed, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    // The script is kept for bridge_key. A later script replaces an earlier one, and each
    // completion is posted with the id "script-1".
    log_event("add_script", {{"script", json_text(script)}});
    script_ = to_utf8(script);
    auto done =
        ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler);
    post([done] { done->Invoke(S_OK, L"script-1"); });
    return S_OK;
  }
  FAKE_UNEXPECTED(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    log_event("execute_script", {{"script", json_text(script)}});
    auto done = ComRef<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler);
    // With a null handler the posted task does nothing.
    post([done] {
      if (done) done->Invoke(S_OK, L"null");
    });
    return S_OK;
  }
  FAKE_UNEXPECTED(CapturePreview, int, IStream*, IUnknown*)
  FAKE_UNEXPECTED(Reload)
  FAKE_UNEXPECTED(PostWebMessageAsJson, LPCWSTR)
  FAKE_UNEXPECTED(PostWebMessageAsString, LPCWSTR)
  HRESULT STDMETHODCALLTYPE
  add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                         EventRegistrationToken* token) override {
    // Only one handler is kept, and the token is always 2.
    log_event("add_web_message_received", {});
    on_message_ = ComRef<ICoreWebView2WebMessageReceivedEventHandler>::share(handler);
    token->value = 2;
    return S_OK;
  }
  FAKE_UNEXPECTED(remove_WebMessageReceived, EventRegistrationToken)
  FAKE_UNEXPECTED(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR, IUnknown*)
  FAKE_UNEXPECTED(get_BrowserProcessId, UINT32*)
  FAKE_UNEXPECTED(get_CanGoBack, BOOL*)
  FAKE_UNEXPECTED(get_CanGoForward, BOOL*)
  FAKE_UNEXPECTED(GoBack)
  FAKE_UNEXPECTED(GoForward)
  FAKE_UNEXPECTED(GetDevToolsProtocolEventReceiver, LPCWSTR, IUnknown**)
  FAKE_UNEXPECTED(Stop)
  FAKE_UNEXPECTED(add_NewWindowRequested, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_NewWindowRequested, EventRegistrationToken)
  FAKE_UNEXPECTED(add_DocumentTitleChanged, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_DocumentTitleChanged, EventRegistrationToken)
  FAKE_UNEXPECTED(get_DocumentTitle, LPWSTR*)
  FAKE_UNEXPECTED(AddHostObjectToScript, LPCWSTR, VARIANT*)
  FAKE_UNEXPECTED(RemoveHostObjectFromScript, LPCWSTR)
  FAKE_UNEXPECTED(OpenDevToolsWindow)
  FAKE_UNEXPECTED(add_ContainsFullScreenElementChanged, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
  FAKE_UNEXPECTED(get_ContainsFullScreenElement, BOOL*)
  HRESULT STDMETHODCALLTYPE
  add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                           EventRegistrationToken* token) override {
    log_event("add_web_resource_requested", {});
    // Only one handler is kept, and the token is always 1.
    on_request_ = ComRef<ICoreWebView2WebResourceRequestedEventHandler>::share(handler);
    token->value = 1;
    return S_OK;
  }
  FAKE_UNEXPECTED(remove_WebResourceRequested, EventRegistrationToken)
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int context) override {
    // The context is logged but plays no part in matching.
    log_event("add_filter", {{"uri", json_text(uri)}, {"context", json_number(context)}});
    filters_.push_back(uri);
    return S_OK;
  }
  FAKE_UNEXPECTED(RemoveWebResourceRequestedFilter, LPCWSTR, int)
  FAKE_UNEXPECTED(add_WindowCloseRequested, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_WindowCloseRequested, EventRegistrationToken)

  // Releases the handlers, as the runtime does when its controller closes.
  void close() {
    // load checks these handlers, so a load that runs after close makes no requests and delivers
    // no messages.
    on_request_.reset();
    on_message_.reset();
  }

 private:
  bool filtered(const std::wstring& uri) const {
    for (const std::wstring& filter : filters_) {
      const std::wstring prefix = filter.substr(0, filter.find(L'*'));
      if (uri.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

  // The bridge's key, as the added script spells it (var KEY = '...').
  std::string bridge_key() const {
    // Takes the text between the marker and the next quote; without a closing quote it takes the
    // rest of the script. It is empty when no script holds the marker.
    const std::string marker = "var KEY = '";
    const size_t at = script_.find(marker);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    return script_.substr(start, script_.find('\'', start) - start);
  }

  // Asks the program for the navigated address when a filter covers it, then delivers the web
  // messages that LUMETA_FAKE_WEBVIEW2_MESSAGE lists (one per line; "@KEY@" stands for the
  // bridge's key), as if the page had posted them. LUMETA_FAKE_WEBVIEW2_CLOSE=requests closes
  // the window instead, as its close button does, right after the requests are made: the program
  // ends while it holds them all deferred.
  void load(const std::wstring& uri) {
    // The page's own requests (LUMETA_FAKE_WEBVIEW2_REQUESTS, one address per line) are made
    // right after the document's, before any of them is answered.
    std::vector<std::wstring> requests{uri};
    // One request per line. An unset variable adds none, and a trailing newline adds no empty
    // address.
    const std::wstring more = to_wide(setting(L"LUMETA_FAKE_WEBVIEW2_REQUESTS"));
    for (size_t start = 0, end = 0; start < more.size(); start = end + 1) {
      end = more.find(L'\n', start);
      if (end == std::wstring::npos) end = more.size();
      requests.push_back(more.substr(start, end - start));
    }
    for (const std::wstring& address : requests) {
      // An address with no handler or no matching filter is skipped without any record.
      if (!on_request_ || !filtered(address)) continue;
      auto args = ComRef<FakeRequestArgs>::adopt(new FakeRequestArgs(address));
      on_request_->Invoke(this, args.get());
      // Without a deferral the answer is final once the handler returns.
      if (!args->deferred) report_answer(*args.get(), false);
    }
    // WM_CLOSE goes to the top-level window and is handled before SendMessageW returns. Returning
    // right after skips the drag and the messages.
    if (setting(L"LUMETA_FAKE_WEBVIEW2_CLOSE") == "requests" && host_) {
      log_event("window_closing", {{"outstanding", json_number(outstanding)}});
      SendMessageW(GetAncestor(host_, GA_ROOT), WM_CLOSE, 0, 0);
      return;
    }
    // Only the first load drags, however many navigations follow.
    if (!dragged_) {
      dragged_ = true;
      drag_onto_host();
    }
    const std::string messages = setting(L"LUMETA_FAKE_WEBVIEW2_MESSAGE");
    size_t start = 0;
    // on_message_ is checked before each message, so delivery stops if a handler releases the
    // handlers during one.
    while (on_message_ && start < messages.size()) {
      size_t end = messages.find('\n', start);
      if (end == std::string::npos) end = messages.size();
      std::string message = messages.substr(start, end - start);
      start = end + 1;
      // Only the first "@KEY@", five characters long, in each line is replaced.
      if (const size_t key = message.find("@KEY@"); key != std::string::npos) {
        message.replace(key, 5, bridge_key());
      }
      // Every message gives the navigated address as its source.
      auto args = ComRef<FakeMessageArgs>::adopt(new FakeMessageArgs(uri, to_wide(message)));
      on_message_->Invoke(this, args.get());
      log_event("message_delivered", {{"message", json_text(message)}});
    }
  }

  // Drags the paths of LUMETA_FAKE_WEBVIEW2_DRAG onto the middle of the web view's window.
  void drag_onto_host() {
    // Files are dragged only when LUMETA_FAKE_WEBVIEW2_DRAG lists some and the host window exists.
    const std::vector<std::wstring> paths = paths_to_drag();
    if (paths.empty() || !host_) return;
    RECT client{};
    GetClientRect(host_, &client);
    // The middle of the client area; an 800 by 600 client gives 400,300 before it is converted to
    // screen coordinates.
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(host_, &middle);
    auto data = make_file_data_object(paths);
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = drag_files_to(middle, data.get(), &effect);
    // The drag's result and the final effect are logged as numbers.
    log_event("drag_done", {{"result", json_number(result)}, {"effect", json_number(effect)}});
  }

  HWND host_;
  ComRef<ICoreWebView2Settings> settings_ = ComRef<ICoreWebView2Settings>::adopt(new FakeSettings);
  ComRef<ICoreWebView2WebResourceRequestedEventHandler> on_request_;
  ComRef<ICoreWebView2WebMessageReceivedEventHandler> on_message_;
  std::vector<std::wstring> filters_;
  std::string script_;
  bool dragged_ = false;
};

// The runtime's own drop target on its window: it takes dropped files itself (and would load
// them) unless external drops are turned off.
class RuntimeDropTarget final : public ComObject<DropTargetInterface> {
 public:
  // Keeps a reference to the controller's BOOL, so a later put_AllowExternalDrop changes the
  // answer to the next call without registering again. The controller revokes the target in
  // close_host before that BOOL goes away.
  explicit RuntimeDropTarget(const BOOL& allow_external) : allow_external_(allow_external) {}
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    return answer(effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    return answer(effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    // Logs each drop that reaches this target, with the setting in force at that moment.
    log_event("runtime_drop", {{"allow_external", json_bool(allow_external_)}});
    return answer(effect);
  }

 private:
  HRESULT answer(DWORD* effect) const {
    *effect = allow_external_ ? (*effect & DROPEFFECT_COPY) : DROPEFFECT_NONE;
    return S_OK;
  }
  const BOOL& allow_external_;
};

// The window that the runtime puts inside the parent to show the page.
HWND make_host_window(HWND parent) {
  // The class is registered once per process; if that fails the atom is 0 and every later call
  // returns null.
  static const ATOM host_class = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"FakeWebView2Host";
    return RegisterClassW(&window_class);
  }();
  if (!host_class || !parent) return nullptr;
  RECT client{};
  GetClientRect(parent, &client);
  // The child starts at the parent's client size; put_Bounds moves it afterwards.
  return CreateWindowExW(0, L"FakeWebView2Host", L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                         client.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// LUMETA_FAKE_WEBVIEW2_CONTROLLER4=absent stands for a runtime older than the fourth controller.
class FakeController final : public ComObject<ICoreWebView2Controller4> {
 public:
  // Unexpected calls are logged under the base controller's name, whichever of its interfaces they
  // came through.
  static constexpr char kInterface[] = "ICoreWebView2Controller";
  // parent_, host_ and web_view_ are declared in that order, so the host window exists before the
  // FakeWebView receives it.
  explicit FakeController(HWND parent)
      : parent_(parent),
        host_(make_host_window(parent)),
        web_view_(ComRef<ICoreWebView2>::adopt(new FakeWebView(host_))),
        has_controller4_(setting(L"LUMETA_FAKE_WEBVIEW2_CONTROLLER4") != "absent") {
    if (host_) {
      // RegisterDragDrop keeps its own reference, so the local one can go at the end of the
      // constructor; RevokeDragDrop in close_host gives it up.
      auto target = ComRef<IDropTarget>::adopt(new RuntimeDropTarget(allow_external_drop_));
      RegisterDragDrop(host_, target.get());
    }
  }
  ~FakeController() override { close_host(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // Controller2, 3 and 4 are all answered by the same object as Controller4, or all refused when
    // LUMETA_FAKE_WEBVIEW2_CONTROLLER4 is "absent". Every such query is logged.
    const bool later = IsEqualIID(iid, ICoreWebView2Controller2::kIid) ||
                       IsEqualIID(iid, ICoreWebView2Controller3::kIid) ||
                       IsEqualIID(iid, ICoreWebView2Controller4::kIid);
    if (later) {
      log_event("query_controller", {{"answered", json_bool(has_controller4_)}});
      if (!has_controller4_) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      *out = static_cast<ICoreWebView2Controller4*>(this);
      AddRef();
      return S_OK;
    }
    if (IsEqualIID(iid, ICoreWebView2Controller::kIid)) {
      *out = static_cast<ICoreWebView2Controller*>(this);
      AddRef();
      return S_OK;
    }
    // Interfaces other than the controller's go to the base class's QueryInterface.
    return ComObject::QueryInterface(iid, out);
  }
  FAKE_UNEXPECTED(get_IsVisible, BOOL*)
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    log_event("visible", {{"visible", json_bool(visible)}});
    return S_OK;
  }
  FAKE_UNEXPECTED(get_Bounds, RECT*)
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    log_event("bounds", {{"rect", json_rect(bounds)}});
    // The host window follows the bounds; width and height come from right minus left and bottom
    // minus top.
    if (host_) {
      MoveWindow(host_, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, TRUE);
    }
    return S_OK;
  }
  FAKE_UNEXPECTED(get_ZoomFactor, double*)
  FAKE_UNEXPECTED(put_ZoomFactor, double)
  FAKE_UNEXPECTED(add_ZoomFactorChanged, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_ZoomFactorChanged, EventRegistrationToken)
  FAKE_UNEXPECTED(SetBoundsAndZoomFactor, RECT, double)
  HRESULT STDMETHODCALLTYPE MoveFocus(int reason) override {
    log_event("move_focus", {{"reason", json_number(reason)}});
    return S_OK;
  }
  FAKE_UNEXPECTED(add_MoveFocusRequested, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_MoveFocusRequested, EventRegistrationToken)
  FAKE_UNEXPECTED(add_GotFocus, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_GotFocus, EventRegistrationToken)
  FAKE_UNEXPECTED(add_LostFocus, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_LostFocus, EventRegistrationToken)
  FAKE_UNEXPECTED(add_AcceleratorKeyPressed, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_AcceleratorKeyPressed, EventRegistrationToken)
  FAKE_UNEXPECTED(get_ParentWindow, HWND*)
  FAKE_UNEXPECTED(put_ParentWindow, HWND)
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    RECT outer{};
    // Logs the parent's outer rectangle as it stands when the program reports the move.
    GetWindowRect(parent_, &outer);
    log_event("parent_moved", {{"window", json_rect(outer)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    log_event("close", {{"outstanding", json_number(outstanding)}});
    // Releases the web view's handlers first, then the host window and its drop target.
    static_cast<FakeWebView*>(web_view_.get())->close();
    close_host();
    return S_OK;
  }
  // Hands out the one web view with one more reference each time.
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override {
    *web_view = web_view_.get();
    web_view_->AddRef();
    return S_OK;
  }
  FAKE_UNEXPECTED(get_DefaultBackgroundColor, Color*)
  FAKE_UNEXPECTED(put_DefaultBackgroundColor, Color)
  FAKE_UNEXPECTED(get_RasterizationScale, double*)
  FAKE_UNEXPECTED(put_RasterizationScale, double)
  FAKE_UNEXPECTED(get_ShouldDetectMonitorScaleChanges, BOOL*)
  FAKE_UNEXPECTED(put_ShouldDetectMonitorScaleChanges, BOOL)
  FAKE_UNEXPECTED(add_RasterizationScaleChanged, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_RasterizationScaleChanged, EventRegistrationToken)
  FAKE_UNEXPECTED(get_BoundsMode, int*)
  FAKE_UNEXPECTED(put_BoundsMode, int)
  FAKE_UNEXPECTED(get_AllowExternalDrop, BOOL*)
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override {
    log_event("setting", {{"name", json_text("AllowExternalDrop")}, {"value", json_bool(allow)}});
    // RuntimeDropTarget reads this value on its next call.
    allow_external_drop_ = allow;
    return S_OK;
  }

 private:
  void close_host() {
    // std::exchange empties host_ first, so only the first of Close and the destructor revokes and
    // destroys the window.
    if (HWND host = std::exchange(host_, nullptr)) {
      RevokeDragDrop(host);
      DestroyWindow(host);
    }
  }

  HWND parent_;
  HWND host_;
  ComRef<ICoreWebView2> web_view_;
  bool has_controller4_;
  // Stays TRUE until the program puts another value.
  BOOL allow_external_drop_ = TRUE;  // the runtime's default
};

// What the program made of the parent window by the time it asks for a controller.
void log_parent(HWND parent) {
  RECT client{}, outer{};
  GetClientRect(parent, &client);
  GetWindowRect(parent, &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // The work area is always that of the primary monitor, the one holding the point 0,0.
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  MINMAXINFO limits{};
  // The parent's window procedure fills the zeroed MINMAXINFO; any field it leaves alone is logged
  // as 0.
  SendMessageW(parent, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  wchar_t title[256] = {};
  GetWindowTextW(parent, title, 256);
  const LONG_PTR style = GetWindowLongPtrW(parent, GWL_STYLE);
  const LONG_PTR ex_style = GetWindowLongPtrW(parent, GWL_EXSTYLE);
  const auto big_icon = SendMessageW(parent, WM_GETICON, ICON_BIG, 0);
  const auto small_icon = SendMessageW(parent, WM_GETICON, ICON_SMALL, 0);
  APTTYPE apartment{};
  APTTYPEQUALIFIER qualifier{};
  // True for a single-threaded or main single-threaded apartment, and false when the query fails.
  const bool sta = SUCCEEDED(CoGetApartmentType(&apartment, &qualifier)) &&
                   (apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA);
  log_event("controller",
            {{"title", json_text(title)},
             {"client", json_rect(client)},
             {"window", json_rect(outer)},
             {"work_area", json_rect(monitor.rcWork)},
             {"min_track", json_rect(RECT{0, 0, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y})},
             {"style", json_number(style)},
             {"ex_style", json_number(ex_style)},
             {"owner", json_bool(GetWindow(parent, GW_OWNER) != nullptr)},
             {"visible", json_bool(IsWindowVisible(parent))},
             {"iconic", json_bool(IsIconic(parent))},
             {"zoomed", json_bool(IsZoomed(parent))},
             {"foreground", json_bool(GetForegroundWindow() == parent)},
             {"big_icon", json_bool(big_icon != 0)},
             {"small_icon", json_bool(small_icon != 0)},
             {"sta", json_bool(sta)}});
}

// Only CreateWebResourceResponse checks the calling thread; the environment's reference counting
// does not.
class FakeEnvironment final : public ComObject<ICoreWebView2Environment>, public ThreadBound {
 public:
  static constexpr char kInterface[] = "ICoreWebView2Environment";
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    log_parent(parent);
    auto done = ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
    const bool fail = setting(L"LUMETA_FAKE_WEBVIEW2_FAIL") == "controller";
    // The controller is made on a later turn of the queue, for the parent captured by value. Under
    // the "controller" failure the handler gets E_ACCESSDENIED and no controller.
    post([done, fail, parent] {
      if (fail) {
        done->Invoke(E_ACCESSDENIED, nullptr);
        return;
      }
      auto controller = ComRef<ICoreWebView2Controller>::adopt(new FakeController(parent));
      done->Invoke(S_OK, controller.get());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    check_thread("CreateWebResourceResponse");
    // "response" refuses the first response asked for, "responses" every one.
    const std::string fail = setting(L"LUMETA_FAKE_WEBVIEW2_FAIL");
    // Under "response", refused_ is 0 only on the first call, so only that call fails and later
    // calls succeed. Under "responses", every call fails and the short-circuit leaves refused_
    // untouched.
    if (fail == "responses" || (fail == "response" && refused_++ == 0)) {
      *response = nullptr;
      return E_OUTOFMEMORY;
    }
    *response =
        new FakeResponse(read_all(content), status, reason ? reason : L"", headers ? headers : L"");
    return S_OK;
  }
  FAKE_UNEXPECTED(get_BrowserVersionString, LPWSTR*)
  FAKE_UNEXPECTED(add_NewBrowserVersionAvailable, IUnknown*, EventRegistrationToken*)
  FAKE_UNEXPECTED(remove_NewBrowserVersionAvailable, EventRegistrationToken)

 private:
  int refused_ = 0;
};

}  // namespace

// Each call makes a new environment, with its own refusal count.
ComRef<ICoreWebView2Environment> make_environment() {
  return ComRef<ICoreWebView2Environment>::adopt(new FakeEnvironment);
}

}  // namespace fake_webview2
