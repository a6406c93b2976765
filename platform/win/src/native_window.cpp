/*
 * Creates the shell's top-level windows and routes their messages to the NativeWindow that owns
 * each one. create passes the object as the creation parameter, and window_proc stores it in
 * GWLP_USERDATA on WM_NCCREATE. Every later message then reaches handle_message, which forwards
 * size, move and focus changes to the web view and passes close requests and destruction to the
 * boundary. The window is sized by scaling its logical client size to the primary monitor's DPI. A
 * drop registration is installed on the window before create returns.
 */
#include "native_window.h"

#include <utility>

#include "dpi.h"
#include "platform/os/wide_text.h"

namespace platform::win {
namespace {

constexpr wchar_t kWindowClass[] = L"ShellPlatformWindow";
// The icon group that a program's own icon resource conventionally carries.
constexpr WORD kProgramIconId = 32512;

// Each flag that is off removes its part from the overlapped style; for example, resizable false
// drops the sizing border.
DWORD window_style(const WindowDefinition& definition) {
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (!definition.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME);
  if (!definition.maximizable) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
  if (!definition.minimizable) style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
  return style;
}

}  // namespace

DWORD register_window_class() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &NativeWindow::window_proc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kProgramIconId));
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kWindowClass;
  // A class that is already registered counts as success, so registering a second time does no
  // harm.
  if (RegisterClassExW(&window_class)) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  return error == ERROR_CLASS_ALREADY_EXISTS ? ERROR_SUCCESS : error;
}

void unregister_window_class() {
  UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

// An absent minimum becomes 0, which apply_minimum_size treats as no minimum.
NativeWindow::NativeWindow(const WindowDefinition& definition, CallbackBoundary& boundary)
    : label_(definition.label),
      boundary_(boundary),
      min_width_(definition.min_width.value_or(0)),
      min_height_(definition.min_height.value_or(0)),
      visible_(definition.visible),
      focus_(definition.focus),
      maximized_(definition.maximized) {}

std::variant<std::unique_ptr<NativeWindow>, std::string> NativeWindow::create(
    const WindowDefinition& definition, const DefaultWindowIcon* icon, CallbackBoundary& boundary) {
  // Made with new because the constructor is private.
  std::unique_ptr<NativeWindow> self(new NativeWindow(definition, boundary));
  if (icon) self->icon_ = make_window_icon(*icon);

  // Sized and centred for the primary monitor, where the window opens.
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(primary, &monitor);
  const UINT dpi = dpi_for_monitor(primary);
  const DWORD style = window_style(definition);
  const DWORD ex_style = 0;
  // The logical client size is scaled to physical pixels at the monitor's DPI, and then the frame
  // for these styles is added around it.
  const SIZE outer =
      outer_size_for_client(scale_to_dpi(definition.width, dpi),
                            scale_to_dpi(definition.height, dpi), style, ex_style, dpi);
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (definition.center) {
    const RECT& work = monitor.rcWork;
    // The window is centred in the work area. With a 1920-pixel-wide work area at left 0 and a
    // 1000-pixel outer width, x is 460; an outer size larger than the work area puts the window
    // partly off its edge.
    x = work.left + (work.right - work.left - outer.cx) / 2;
    y = work.top + (work.bottom - work.top - outer.cy) / 2;
  }

  const std::wstring title = to_wide(definition.title);
  // self.get() becomes lpCreateParams, so window_ is already set by WM_NCCREATE when
  // CreateWindowExW returns.
  HWND window = CreateWindowExW(ex_style, kWindowClass, title.c_str(), style, x, y, outer.cx,
                                outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), self.get());
  if (!window) {
    return "failed to create the window: " +
           hresult_description(HRESULT_FROM_WIN32(GetLastError()));
  }
  if (HICON handle = self->icon_.get()) {
    // The same icon serves both the large and the small slot.
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(handle));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(handle));
  }
  NativeWindow* owner = self.get();
  // The sink forwards each drop event to the boundary under this window's label.
  auto target = DropTarget::make(window, [owner](DragDropEvent event) {
    owner->boundary_.drag_drop(owner->label_, std::move(event));
  });
  // When this fails, returning drops self, and its destructor destroys the window that was just
  // made.
  if (const HRESULT hr = DropRegistration::make(window, std::move(target), self->drops_);
      FAILED(hr)) {
    return "failed to take file drops on the window: " + hresult_description(hr);
  }
  return self;
}

NativeWindow::~NativeWindow() {
  // The drop registration and the web view are released before the native window is destroyed;
  // after WM_NCDESTROY window_ is null, so the window is never destroyed twice.
  drops_.reset();
  web_view_.reset();
  if (window_) DestroyWindow(window_);
}

void NativeWindow::show() {
  // A window defined as invisible is never shown here.
  if (!visible_ || !window_) return;
  int show = focus_ ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
  // Maximized takes precedence over the choice between activating and not activating.
  if (maximized_) show = SW_SHOWMAXIMIZED;
  ShowWindow(window_, show);
  if (focus_) SetForegroundWindow(window_);
}

void NativeWindow::cover_web_view_windows() {
  if (drops_) drops_->cover_descendants();
}

void NativeWindow::set_web_view(std::unique_ptr<WebView> web_view) {
  web_view_ = std::move(web_view);
}

LRESULT CALLBACK NativeWindow::window_proc(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  // WM_NCCREATE carries the creation parameters. Any message that arrives before it finds no
  // pointer and goes to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

void NativeWindow::apply_minimum_size(MINMAXINFO& info) const {
  // Only the dimensions that were given are set: a min_width of 400 with min_height 0 changes the
  // tracking width alone.
  if (min_width_ <= 0 && min_height_ <= 0) return;
  const UINT dpi = dpi_for_window(window_);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
  const SIZE outer = outer_size_for_client(scale_to_dpi(min_width_, dpi),
                                           scale_to_dpi(min_height_, dpi), style, ex_style, dpi);
  if (min_width_ > 0) info.ptMinTrackSize.x = outer.cx;
  if (min_height_ > 0) info.ptMinTrackSize.y = outer.cy;
}

LRESULT NativeWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETMINMAXINFO:
      apply_minimum_size(*reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_DPICHANGED: {
      // The system's suggested rectangle is applied as it is, which gives the window its size for
      // the new DPI.
      const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (web_view_) web_view_->fit_to_parent();
      break;
    case WM_MOVE:
      if (web_view_) web_view_->parent_moved();
      break;
    case WM_SETFOCUS:
      if (web_view_) web_view_->focus();
      break;
    case WM_CLOSE:
      // DefWindowProcW is not called, so the window is not destroyed here; the boundary decides
      // what happens.
      boundary_.close_requested(label_);
      return 0;
    case WM_DESTROY: {
      drops_.reset();
      web_view_.reset();
      // The label is copied, so the call receives a string that does not live in this object.
      const std::string label = label_;
      boundary_.destroyed(label);
      return 0;
    }
    case WM_NCDESTROY: {
      // Clearing window_ and the user data keeps the destructor from destroying the window again
      // and sends any later message straight to DefWindowProcW.
      HWND window = std::exchange(window_, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace platform::win
