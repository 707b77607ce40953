/*
 * Implements the Shell on Windows. Each label gets a borderless, topmost, non-activating popup
 * window, and its WebView2 controller is created asynchronously from the one environment made in
 * start(). Page messages become calls, emits, drags or drops for the PageBridge, and replies are
 * posted back to the event loop and sent as web messages. Messages sent before a view exists wait
 * in that window's queue, and attach_view flushes them. The page and media schemes are served
 * through WebResourceRequested: page files are answered at once, while media is read on a worker
 * pool and completed on the loop. Callbacks hold a weak_ptr to Impl, so they do nothing once the
 * host is gone. start() must run before create_window() and run().
 */
#include "host/webview2/webview2_host.h"

#include <windows.h>
#include <dwmapi.h>
#include <shlwapi.h>
#include <wrl.h>

#include <WebView2.h>
#include <WebView2EnvironmentOptions.h>

#include <map>
#include <utility>
#include <variant>
#include <vector>

#include "app/task_pool.h"
#include "core/bridge/bridge_protocol.h"
#include "core/shell/shell_config.h"
#include "host/webview2/webview2_pages.h"
#include "platform/windows/event_loop_win32.h"
#include "platform/windows/overlay_input_win32.h"
#include "platform/windows/overlay_window_win32.h"
#include "platform/windows/wide.h"
#include "ports/environment.h"

namespace zivo {

using Microsoft::WRL::Callback;
using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Make;

namespace {

constexpr const wchar_t* kWindowClass = L"ZivoWebView2Window";
// hresult_text adds the code and the closing ")".
constexpr std::string_view kNoRuntime = "WebView2 runtime is not available (HRESULT ";
constexpr std::string_view kNoPageDir = "page folder not found: ";
// Staged media is read from files; a video's ranges come a few at a time.
constexpr unsigned kMediaWorkers = 2;

std::string hresult_text(std::string_view prefix, HRESULT hr) {
  char code[16];
  // The buffer holds "0x" plus eight hex digits and the terminator. For example, hr = 5 gives
  // prefix + "0x00000005)".
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string(prefix) + code + ")";
}

// Per-pixel alpha for a borderless top-level window: DWM blends it once blur-behind is on with an
// empty region, and the web view's transparent background shows the desktop through.
void make_transparent(HWND window) {
  DWM_BLURBEHIND blur{};
  blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
  blur.fEnable = TRUE;
  // A rectangle from (0,0) to (-1,-1) is an empty region. It is freed as soon as the call returns.
  blur.hRgnBlur = CreateRectRgn(0, 0, -1, -1);
  DwmEnableBlurBehindWindow(window, &blur);
  if (blur.hRgnBlur != nullptr) DeleteObject(blur.hRgnBlur);
}

// These two labels get the tool-window style, which keeps them off the taskbar, and the overlay
// styles.
bool is_overlay_label(std::string_view label) { return label == kNotchLabel || label == kTaskbarLabel; }

}  // namespace

struct WebView2Host::Impl : std::enable_shared_from_this<WebView2Host::Impl> {
  struct Window {
    std::string label;
    HWND hwnd = nullptr;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> webview;
    std::vector<std::wstring> queued;  // messages sent before the web view was ready
  };

  WebView2HostOptions options;
  std::filesystem::path canonical_page_dir;
  std::unique_ptr<Win32EventLoop> loop;
  ComPtr<ICoreWebView2Environment> environment;
  // Windows are held by unique_ptr, so a Window's address stays put while others are added. The
  // transparent std::less<> lets find() take a string_view.
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows;
  // Set only while run() runs. Message and media handlers check it, or a copy made from it, before
  // using it.
  PageBridge* bridge = nullptr;
  // Reads staged media for the web view while run() runs; joined before run() returns, so no read
  // outlives the bridge it calls.
  std::unique_ptr<TaskPool> media_workers;
  // Records whether CoInitializeEx succeeded, so the destructor uninitializes only a successful
  // initialization.
  bool com_ready = false;

  Window* find(std::string_view label) {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
  }

  // A linear scan over the windows, used by the window procedure. A window that is not in the map,
  // whether still being created or already erased, gives nullptr.
  Window* find(HWND hwnd) {
    for (auto& [label, window] : windows) {
      if (window->hwnd == hwnd) return window.get();
    }
    return nullptr;
  }

  // Called with the real handle on create and with nullptr on close. Labels other than notch,
  // taskbar and lyrics are not reported.
  void register_own(const Window& window, HWND hwnd) {
    if (!options.own_windows) return;
    if (window.label == kNotchLabel) options.own_windows->set(OverlayWindow::kNotch, hwnd);
    if (window.label == kTaskbarLabel) options.own_windows->set(OverlayWindow::kTaskbar, hwnd);
    if (window.label == kLyricsLabel) options.own_windows->set_lyrics(hwnd);
  }

  // Event-loop thread.
  void send(Window& window, const std::wstring& json) {
    // The view is not attached yet, so the message waits; attach_view posts the queue in order
    // right after navigating.
    if (!window.webview) {
      window.queued.push_back(json);
      return;
    }
    // A page that is navigating or gone drops the message; emission never fails the caller.
    window.webview->PostWebMessageAsJson(json.c_str());
  }

  void fit_view(Window& window) {
    // Before the controller arrives there is nothing to size. attach_view calls this again once it
    // is set.
    if (!window.controller) return;
    RECT bounds{};
    GetClientRect(window.hwnd, &bounds);
    window.controller->put_Bounds(bounds);
  }

  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The user data is set only after CreateWindowExW returns, so messages sent during creation
    // fall through to DefWindowProcW.
    auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (impl != nullptr) {
      if (message == WM_SIZE) {
        if (Window* window = impl->find(hwnd)) impl->fit_view(*window);
        return 0;
      }
      // Zivo's windows close only on request: Alt+F4 on a focused page must not end the notch.
      if (message == WM_CLOSE) return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  void on_web_message(Window& window, ICoreWebView2WebMessageReceivedEventArgs* args) {
    LPWSTR raw = nullptr;
    // The page posts JSON text; anything else is not a bridge message.
    if (FAILED(args->TryGetWebMessageAsString(&raw)) || raw == nullptr) return;
    const std::string text = narrow(raw);
    CoTaskMemFree(raw);
    if (bridge == nullptr) return;
    // Drag and drop objects are tried before the bridge protocol, so {"drag":...} and {"drop":...}
    // never reach parse_page_message.
    if (on_file_drag(window.label, text, args)) return;
    Result<PageMessage> parsed = parse_page_message(text);
    if (!parsed.ok()) return;
    // Copied because the Window may be erased before the reply comes back.
    const std::string label = window.label;
    if (auto* call = std::get_if<CallMessage>(&parsed.value())) {
      std::weak_ptr<Impl> weak = weak_from_this();
      Json id = call->id;
      // The reply is marshalled onto the loop, so send runs on the loop thread. The weak_ptr is
      // checked both before posting and when the task runs, and the label is looked up again, so a
      // reply for a closed window or a destroyed host is dropped.
      bridge->on_call(label, call->cmd, call->args, call_order(*call), [weak, label, id](Result<Json> result) {
        const std::wstring reply = widen(reply_text(id, result));
        if (auto impl = weak.lock()) {
          impl->loop->post([weak, label, reply] {
            if (auto impl = weak.lock()) {
              if (Window* target = impl->find(label)) impl->send(*target, reply);
            }
          });
        }
      });
    } else if (auto* emit = std::get_if<EmitMessage>(&parsed.value())) {
      bridge->on_emit(label, emit->event, emit->payload);
    }
  }

  // {"drag": bool} and {"drop": true} with the dropped files posted beside it (page/src/bridge/
  // fileDrop.ts): WebView2 gives a file's path only through those posted objects.
  bool on_file_drag(const std::string& label, const std::string& text, ICoreWebView2WebMessageReceivedEventArgs* args) {
    // Parsing with exceptions off gives a discarded value for bad text, which is not an object and
    // so falls through to the bridge parser.
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object()) return false;
    // When both keys are present, "drag" wins. Only a boolean "drag" counts.
    if (message.contains("drag") && message["drag"].is_boolean()) {
      bridge->on_drag_over(label, message["drag"].get<bool>());
      return true;
    }
    // Only the key's presence matters; its value is not checked.
    if (!message.contains("drop")) return false;
    std::vector<std::string> paths;
    ComPtr<ICoreWebView2WebMessageReceivedEventArgs2> with_objects;
    ComPtr<ICoreWebView2ObjectCollectionView> objects;
    UINT32 count = 0;
    if (SUCCEEDED(args->QueryInterface(IID_PPV_ARGS(&with_objects))) &&
        SUCCEEDED(with_objects->get_AdditionalObjects(&objects)) && SUCCEEDED(objects->get_Count(&count))) {
      for (UINT32 i = 0; i < count; ++i) {
        ComPtr<IUnknown> object;
        ComPtr<ICoreWebView2File> file;
        LPWSTR path = nullptr;
        // An object that is not a file or has no path is skipped. on_files_dropped is still
        // called, even with an empty list.
        if (SUCCEEDED(objects->GetValueAtIndex(i, &object)) && SUCCEEDED(object.As(&file)) &&
            SUCCEEDED(file->get_Path(&path)) && path != nullptr) {
          paths.push_back(narrow(path));
          CoTaskMemFree(path);
        }
      }
    }
    bridge->on_files_dropped(label, std::move(paths));
    return true;
  }

  void respond(ICoreWebView2WebResourceRequestedEventArgs* args, const WebViewResponse& response) {
    ComPtr<IStream> body;
    body.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body.data()),
                                  static_cast<UINT>(response.body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> answer;
    const std::wstring reason = widen(reason_phrase(response.status));
    const std::wstring headers = widen(web_response_header_block(response));
    // When the response cannot be created, none is set on args.
    if (SUCCEEDED(environment->CreateWebResourceResponse(body.Get(), response.status, reason.c_str(),
                                                         headers.c_str(), &answer))) {
      args->put_Response(answer.Get());
    }
  }

  void on_resource_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(&request))) return;
    LPWSTR raw_uri = nullptr;
    if (FAILED(request->get_Uri(&raw_uri)) || raw_uri == nullptr) return;
    const std::string uri = narrow(raw_uri);
    CoTaskMemFree(raw_uri);

    // Every address that is not media, error cases included, gets a page answer here,
    // synchronously on the loop.
    const std::optional<std::string> media_path = webview2_media_path(uri);
    if (!media_path) {
      respond(args, answer_webview2_page_request(canonical_page_dir, uri));
      return;
    }

    std::optional<std::string> range;
    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    if (SUCCEEDED(request->get_Headers(&headers))) {
      BOOL has_range = FALSE;
      LPWSTR value = nullptr;
      if (SUCCEEDED(headers->Contains(L"Range", &has_range)) && has_range &&
          SUCCEEDED(headers->GetHeader(L"Range", &value)) && value != nullptr) {
        range = narrow(value);
        CoTaskMemFree(value);
      }
    }
    // Files are read on a worker; the answer is handed to the web view back on the loop.
    ComPtr<ICoreWebView2Deferral> deferral;
    // Outside run() there is no bridge or worker pool, so the request returns without a response.
    if (bridge == nullptr || !media_workers || FAILED(args->GetDeferral(&deferral))) return;
    // Holds its own reference to args so they outlive this handler until the deferral completes.
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> held(args);
    std::weak_ptr<Impl> weak = weak_from_this();
    // A raw copy is enough: run() joins the workers before it clears bridge, so every read
    // finishes while the bridge is alive.
    PageBridge* page_bridge = bridge;
    media_workers->submit([weak, page_bridge, path = *media_path, range, held = std::move(held),
                           deferral = std::move(deferral)]() mutable {
      WebViewResponse response = web_response_from(
          page_bridge->on_media_request(path, range ? std::optional<std::string_view>(*range) : std::nullopt));
      // The web view's objects are released on the loop thread, where they live.
      if (auto impl = weak.lock()) {
        impl->loop->post([weak, held = std::move(held), deferral = std::move(deferral),
                          response = std::move(response)] {
          if (auto impl = weak.lock()) impl->respond(held.Get(), response);
          // Runs even when the host is gone by the time the task runs, so the request is always
          // finished, with or without a response.
          deferral->Complete();
        });
      }
    });
  }

  // Loop thread: the controller for `window` is ready.
  void attach_view(Window& window, ICoreWebView2Controller* controller, const WindowSpec& details) {
    // The order matters: background, settings and bounds first, then filters and handlers, then
    // navigation, and the queued messages last so they follow the page load request.
    window.controller = controller;
    controller->get_CoreWebView2(&window.webview);
    ComPtr<ICoreWebView2Controller2> controller2;
    if (SUCCEEDED(controller->QueryInterface(IID_PPV_ARGS(&controller2)))) {
      // A fully transparent default background lets the desktop show through the window made
      // transparent by make_transparent.
      controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
    }
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(window.webview->get_Settings(&settings))) {
      settings->put_IsStatusBarEnabled(FALSE);
      settings->put_IsZoomControlEnabled(FALSE);
      settings->put_AreDefaultContextMenusEnabled(FALSE);
    }
    fit_view(window);
    // The taskbar view lives as long as the taskbar is enabled and shows little: keep it small.
    if (details.label == kTaskbarLabel) {
      ComPtr<ICoreWebView2_19> low_memory;
      if (SUCCEEDED(window.webview->QueryInterface(IID_PPV_ARGS(&low_memory)))) {
        low_memory->put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW);
      }
    }

    // Without these filters, WebResourceRequested would never fire for the page and media schemes.
    window.webview->AddWebResourceRequestedFilter(widen(webview2_page_filter()).c_str(),
                                                  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    window.webview->AddWebResourceRequestedFilter(widen(webview2_media_filter()).c_str(),
                                                  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    std::weak_ptr<Impl> weak = weak_from_this();
    const std::string label = window.label;
    EventRegistrationToken token{};
    window.webview->add_WebResourceRequested(
        Callback<ICoreWebView2WebResourceRequestedEventHandler>(
            [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
              if (auto impl = weak.lock()) impl->on_resource_request(args);
              return S_OK;
            })
            .Get(),
        &token);
    window.webview->add_WebMessageReceived(
        Callback<ICoreWebView2WebMessageReceivedEventHandler>(
            [weak, label](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
              if (auto impl = weak.lock()) {
                // Looks up by label on each message instead of holding the Window, so messages for
                // a closed window are dropped.
                if (Window* window = impl->find(label)) impl->on_web_message(*window, args);
              }
              return S_OK;
            })
            .Get(),
        &token);

    // The view's visibility follows the window's, whether it was created shown or hidden.
    controller->put_IsVisible(IsWindowVisible(window.hwnd));
    window.webview->Navigate(widen(webview2_page_url(details.url)).c_str());
    for (const std::wstring& message : window.queued) window.webview->PostWebMessageAsJson(message.c_str());
    window.queued.clear();
  }
};

WebView2Host::WebView2Host(WebView2HostOptions options) : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
}

// Controllers close before their windows are destroyed, and every COM object is released before
// CoUninitialize.
WebView2Host::~WebView2Host() {
  for (auto& [label, window] : impl_->windows) {
    if (window->controller) window->controller->Close();
    if (window->hwnd != nullptr) DestroyWindow(window->hwnd);
  }
  impl_->windows.clear();
  impl_->environment.Reset();
  if (impl_->com_ready) CoUninitialize();
}

Status WebView2Host::start() {
  // A value the user already set is theirs to keep.
  if (!get_environment(kBrowserArgumentsVariable) && !set_environment(kBrowserArgumentsVariable, kBrowserArguments)) {
    return fail("could not set " + std::string(kBrowserArgumentsVariable));
  }
  std::error_code error;
  // Canonicalizing index.html fails when that file is missing, which also checks the folder. The
  // canonical parent is the root given to answer_webview2_page_request.
  impl_->canonical_page_dir = std::filesystem::canonical(impl_->options.page_dir / "index.html", error).parent_path();
  if (error) return fail(std::string(kNoPageDir) + narrow(impl_->options.page_dir.native()));

  // Set before any window exists, so sizes and positions are in physical pixels.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  impl_->com_ready = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  impl_->loop = std::make_unique<Win32EventLoop>();

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = Impl::procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  window_class.lpszClassName = kWindowClass;
  // Zivo's icon, resource 1 of zivo.exe, for the window switcher and the task manager.
  window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(1));
  // Registered once here; create_window relies on this class name.
  RegisterClassExW(&window_class);

  auto options = Make<CoreWebView2EnvironmentOptions>();
  options->put_AdditionalBrowserArguments(widen(kBrowserArguments).c_str());

  // The environment is created asynchronously; the loop is not running yet, so pump until it is.
  HRESULT outcome = E_PENDING;
  // An empty folder passes nullptr, which leaves the choice of data folder to WebView2.
  const std::wstring user_data = impl_->options.user_data_folder.native();
  HRESULT started = CreateCoreWebView2EnvironmentWithOptions(
      nullptr, user_data.empty() ? nullptr : user_data.c_str(), options.Get(),
      Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
          [this, &outcome](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
            outcome = result;
            if (SUCCEEDED(result)) impl_->environment = environment;
            return S_OK;
          })
          .Get());
  if (FAILED(started)) return fail(hresult_text(kNoRuntime, started));
  MSG message;
  // The pump also stops on WM_QUIT or a GetMessageW error. outcome is then still E_PENDING, which
  // FAILED treats as a failure below.
  while (outcome == E_PENDING && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (FAILED(outcome) || !impl_->environment) return fail(hresult_text(kNoRuntime, outcome));
  return ok_status();
}

int WebView2Host::run(PageBridge& bridge) {
  // The bridge and the worker pool exist before on_setup, so media requests during setup are
  // served.
  impl_->bridge = &bridge;
  impl_->media_workers = std::make_unique<TaskPool>(kMediaWorkers);
  int code = kSetupFailedExitCode;
  if (bridge.on_setup()) {
    code = impl_->loop->run([&bridge] { bridge.on_exit(); });
  } else {
    // on_exit runs even when setup fails, and the loop never starts.
    bridge.on_exit();
  }
  // Reads still queued finish here; their answers find the loop ended and are dropped.
  impl_->media_workers.reset();
  impl_->bridge = nullptr;
  return code;
}

void WebView2Host::post(std::function<void()> task) { impl_->loop->post(std::move(task)); }

void WebView2Host::quit(int exit_code) { impl_->loop->quit(exit_code); }

void WebView2Host::deliver_to_all(const std::string& message) {
  // Widening happens on the calling thread and sending happens on the loop. Windows without a view
  // queue the message.
  std::weak_ptr<Impl> weak = impl_;
  impl_->loop->post([weak, json = widen(message)] {
    if (auto impl = weak.lock()) {
      for (auto& [label, window] : impl->windows) impl->send(*window, json);
    }
  });
}

void WebView2Host::deliver_to(std::string_view label, const std::string& message) {
  std::weak_ptr<Impl> weak = impl_;
  impl_->loop->post([weak, label = std::string(label), json = widen(message)] {
    if (auto impl = weak.lock()) {
      if (auto* window = impl->find(label)) impl->send(*window, json);
    }
  });
}

Status WebView2Host::create_window(const WindowSpec& details) {
  // A label that already exists is left as it is and reported as success.
  if (impl_->find(details.label) != nullptr) return ok_status();
  const double scale = window_display_scale(nullptr);
  DWORD ex_style = WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  if (details.skip_taskbar || is_overlay_label(details.label)) ex_style |= WS_EX_TOOLWINDOW;
  // Spec sizes are scaled and rounded to the nearest pixel: 300 at 1.5 gives 450, and 301 at 1.25
  // gives 376.25, so 376.
  const int width = static_cast<int>(details.width * scale + 0.5);
  const int height = static_cast<int>(details.height * scale + 0.5);
  // Created at (0,0); callers place it later with set_window_rect.
  HWND hwnd = CreateWindowExW(ex_style, kWindowClass, widen(details.title).c_str(), WS_POPUP, 0, 0, width, height,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) return fail("could not create the " + details.label + " window (code " + std::to_string(GetLastError()) + ")");
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl_.get()));
  make_transparent(hwnd);
  if (is_overlay_label(details.label)) apply_overlay_styles(hwnd);

  auto window = std::make_unique<Impl::Window>();
  window->label = details.label;
  window->hwnd = hwnd;
  // The reference stays valid after the move, because the unique_ptr moves but the Window it owns
  // does not.
  Impl::Window& stored = *window;
  // Stored before the controller exists, so deliveries in the meantime are queued rather than
  // lost.
  impl_->windows.emplace(details.label, std::move(window));
  impl_->register_own(stored, hwnd);
  if (details.visible) ShowWindow(hwnd, SW_SHOWNOACTIVATE);

  std::weak_ptr<Impl> weak = impl_;
  const HRESULT started = impl_->environment->CreateCoreWebView2Controller(
      hwnd, Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                [weak, details](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
                  auto impl = weak.lock();
                  if (!impl || FAILED(result) || controller == nullptr) return S_OK;
                  // The window may have been closed while its view was being made.
                  if (Impl::Window* window = impl->find(details.label)) impl->attach_view(*window, controller, details);
                  return S_OK;
                })
                .Get());
  if (FAILED(started)) {
    // A synchronous failure removes the half-made window before reporting it.
    close_window(details.label);
    return fail(hresult_text("could not create the web view (HRESULT ", started));
  }
  return ok_status();
}

bool WebView2Host::has_window(std::string_view label) { return impl_->find(label) != nullptr; }

void WebView2Host::show_window(std::string_view label) {
  if (auto* window = impl_->find(label)) {
    ShowWindow(window->hwnd, SW_SHOWNOACTIVATE);
    // The view is shown along with the window only once its controller exists; attach_view covers
    // the earlier case.
    if (window->controller) window->controller->put_IsVisible(TRUE);
  }
}

void WebView2Host::hide_window(std::string_view label) {
  if (auto* window = impl_->find(label)) {
    if (window->controller) window->controller->put_IsVisible(FALSE);
    ShowWindow(window->hwnd, SW_HIDE);
  }
}

void WebView2Host::close_window(std::string_view label) {
  auto it = impl_->windows.find(label);
  if (it == impl_->windows.end()) return;
  std::unique_ptr<Impl::Window> window = std::move(it->second);
  // Erased before DestroyWindow, so the window procedure's find(hwnd) sees nothing during
  // destruction and pending callbacks for this label find nothing.
  impl_->windows.erase(it);
  impl_->register_own(*window, nullptr);
  if (window->controller) window->controller->Close();
  DestroyWindow(window->hwnd);
}

std::optional<bool> WebView2Host::is_window_visible(std::string_view label) {
  auto* window = impl_->find(label);
  if (window == nullptr) return std::nullopt;
  return IsWindowVisible(window->hwnd) != FALSE;
}

void WebView2Host::set_window_rect(std::string_view label, const WindowRect& rect) {
  if (auto* window = impl_->find(label)) set_window_rect_physical(window->hwnd, rect);
}

std::optional<WindowRect> WebView2Host::window_rect(std::string_view label) {
  auto* window = impl_->find(label);
  return window == nullptr ? std::nullopt : window_rect_physical(window->hwnd);
}

// SendMessageW runs the system's modal loop and returns when the button is released.
void WebView2Host::begin_window_move(std::string_view label, std::function<void()> done) {
  // done is called after the move loop ends, and also when the label is unknown.
  if (auto* window = impl_->find(label)) run_window_move_loop(window->hwnd, false);
  done();
}

void WebView2Host::begin_window_resize(std::string_view label, std::function<void()> done) {
  if (auto* window = impl_->find(label)) run_window_move_loop(window->hwnd, true);
  done();
}

void WebView2Host::set_click_through(std::string_view label, bool click_through) {
  if (auto* window = impl_->find(label)) set_window_click_through(window->hwnd, click_through);
}

void WebView2Host::set_focusable(std::string_view label, bool focusable) {
  auto* window = impl_->find(label);
  if (window == nullptr) return;
  set_window_focusable(window->hwnd, focusable);
  // Becoming focusable also moves keyboard focus into the page.
  if (focusable && window->controller) window->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void WebView2Host::set_view_asleep(std::string_view label, bool asleep) {
  auto* window = impl_->find(label);
  if (window == nullptr || !window->webview) return;
  ComPtr<ICoreWebView2_19> low_memory;
  ComPtr<ICoreWebView2_3> suspendable;
  window->webview->QueryInterface(IID_PPV_ARGS(&low_memory));
  window->webview->QueryInterface(IID_PPV_ARGS(&suspendable));
  // Going to sleep lowers the memory target, hides the view and asks to suspend it.
  // on_view_suspended fires only when the suspend succeeds.
  if (asleep) {
    if (low_memory) low_memory->put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW);
    // Suspension needs a hidden view; failures are ignored and the window stays hidden regardless.
    if (window->controller) window->controller->put_IsVisible(FALSE);
    if (suspendable) {
      std::weak_ptr<Impl> weak = impl_;
      suspendable->TrySuspend(Callback<ICoreWebView2TrySuspendCompletedHandler>(
                                  [weak](HRESULT result, BOOL suspended) -> HRESULT {
                                    auto impl = weak.lock();
                                    if (impl && SUCCEEDED(result) && suspended && impl->options.on_view_suspended) {
                                      impl->options.on_view_suspended();
                                    }
                                    return S_OK;
                                  })
                                  .Get());
    }
  } else {
    if (suspendable) suspendable->Resume();
    // The taskbar view keeps the low target it was built with.
    if (low_memory && label != kTaskbarLabel) {
      low_memory->put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL);
    }
    // On waking, the view is shown again only if its window is visible, so waking a hidden window
    // keeps it hidden.
    if (window->controller && IsWindowVisible(window->hwnd)) window->controller->put_IsVisible(TRUE);
  }
}

ScreenInfo WebView2Host::primary_screen() { return primary_screen_info(); }

}  // namespace zivo
