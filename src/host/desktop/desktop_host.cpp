/*
 * Runs the app's pages in undecorated GTK windows, each holding a WebKit view, all driven by one
 * GLib main loop. start() prepares GTK, a web context with two custom URI schemes, a pool of
 * worker threads and a warm view. run() calls the bridge's set-up and then runs the loop until a
 * quit. Page calls reach the bridge through a script message handler, and answers come back on the
 * loop thread via on_loop. Messages for pages queue per label in a mutex-guarded outbox and are
 * flushed as one script per loaded view. Scheme requests are read on workers and finished on the
 * loop.
 */
#include "host/desktop/desktop_host.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
// Xlib names that collide with Zivo's own.
#undef Status
#undef None
#undef Bool

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <variant>
#include <vector>

#include "core/bridge/bridge_protocol.h"
#include "core/clipboard/clipboard.h"
#include "host/desktop/desktop_pages.h"
#include "platform/linux/x11_overlay.h"

namespace zivo {
namespace {

// A page that stops taking messages must not grow its queue without end; the oldest news goes first.
constexpr std::size_t kMaxQueuedMessages = 2048;
// Scheme answers read files; a few workers keep a large video from holding up the page's scripts.
constexpr int kSchemeWorkers = 4;
// WebKit frees its caches when the web process grows past a share of this.
constexpr gsize kWebProcessMemoryLimitMb = 256;

// start() returns this when gtk_init_check fails.
constexpr std::string_view kNoDisplay = "cannot open the display";

// Start-up phases for scripts/bench-desktop.sh: one "phase NAME WALL_CLOCK_MS" line each on stderr.
bool tracing_phases() {
  // The environment is read once, on the first call; setting the variable later has no effect.
  static const bool on = std::getenv("ZIVO_STARTUP_PHASES") != nullptr;
  return on;
}

void trace_phase(const char* name) {
  if (!tracing_phases()) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The wall clock in milliseconds: tv_sec 5 and tv_nsec 250000000 print 5250.
  std::fprintf(stderr, "phase %s %lld\n", name, static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

void on_first_frame(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  // "<phase> <wall-clock ms>"
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  if (tracing_phases()) std::fprintf(stderr, "phase %s\n", text);
  g_free(text);
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  // Copies the UTF-8 bytes as they are, with no conversion into the locale's encoding.
  return std::string(text.begin(), text.end());
}

// Runs `task` once on the GTK loop thread; callable from any thread.
void on_loop(std::function<void()> task, int priority = G_PRIORITY_DEFAULT) {
  // The task is moved into a heap std::function. The callback returns G_SOURCE_REMOVE, so the
  // source runs once, and the destroy notifier then deletes the std::function.
  g_idle_add_full(
      priority,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Only the notch and taskbar labels are overlay windows; every other label gives nullopt.
std::optional<OverlayWindow> overlay_window_of(std::string_view label) {
  if (label == kNotchLabel) return OverlayWindow::kNotch;
  if (label == kTaskbarLabel) return OverlayWindow::kTaskbar;
  return std::nullopt;
}

// Notch and taskbar are edge-of-screen bars: docks stay on top, on every desktop and out of window
// switchers; the lyrics card is a small floating tool window.
GdkWindowTypeHint type_hint_of(std::string_view label) {
  return overlay_window_of(label) ? GDK_WINDOW_TYPE_HINT_DOCK : GDK_WINDOW_TYPE_HINT_UTILITY;
}

// One scheme request on its way through a worker and back to the loop.
struct SchemeJob {
  // kPage answers from the page folder; kMedia asks the bridge.
  enum class Kind { kPage, kMedia } kind;
  // The reference is taken in queue_scheme_job and dropped in finish_scheme_job.
  WebKitURISchemeRequest* request;  // referenced
  std::string uri;
  // Set only for media requests that carry a Range header.
  std::optional<std::string> range;
  // Filled by the worker.
  int status = 500;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Loop thread only. It takes ownership of `job`, deletes it, and releases the request reference
// taken when the job was queued. g_bytes_new copies the body, so deleting the job cannot free
// bytes the stream still reads.
void finish_scheme_job(SchemeJob* job) {
  const gsize size = job->body.size();
  GBytes* bytes = g_bytes_new(job->body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(job->status), nullptr);
  if (!job->content_type.empty()) webkit_uri_scheme_response_set_content_type(response, job->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : job->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(job->request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
  g_object_unref(job->request);
  delete job;
}

// What a signal handler of one window needs: the host and the window's label.
struct WindowTarget {
  // Weak, so a signal that fires after the host is gone finds no host and returns.
  std::weak_ptr<DesktopHost::Impl> host;
  std::string label;
};

// The destroy notifier for every g_signal_connect_data below; each connection owns its own
// WindowTarget.
void free_target(gpointer data, GClosure*) { delete static_cast<WindowTarget*>(data); }

// Returns a new reference that the caller unrefs. It turns off developer extras and back-forward
// swipes, and lets media play without a user gesture.
WebKitSettings* page_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  return settings;
}

}  // namespace

// Owned through a shared_ptr by DesktopHost; loop callbacks and signal handlers hold weak pointers
// to it.
struct DesktopHost::Impl : std::enable_shared_from_this<DesktopHost::Impl> {
  struct Window {
    WindowSpec details;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool loaded = false;        // the page has finished loading; messages may go in
    bool pending_show = false;  // shown once set-up has placed it
    bool asleep = false;
  };

  DesktopHostOptions options;
  std::filesystem::path page_root;
  bool started = false;
  PageBridge* bridge = nullptr;  // set before the loop runs, cleared after the workers are drained
  GMainLoop* loop = nullptr;
  WebKitWebContext* context = nullptr;
  // Launches the web process while the app builds its services; the first window's view joins it.
  WebKitWebView* warm_view = nullptr;

  // Safe to call again: once the view is dropped, the pointer is null. The unref matches the
  // g_object_ref_sink in start().
  void drop_warm_view() {
    if (warm_view == nullptr) return;
    gtk_widget_destroy(GTK_WIDGET(warm_view));
    g_object_unref(warm_view);
    warm_view = nullptr;
  }
  // Answers scheme requests; null before start() and after run() has drained it.
  GThreadPool* workers = nullptr;

  // Loop thread only.
  std::map<std::string, Window, std::less<>> windows;

  // Guards tasks, tasks_scheduled, stopped and exit_code.
  std::mutex loop_mutex;
  std::deque<std::function<void()>> tasks;
  // At most one idle source for run_tasks is pending at a time.
  bool tasks_scheduled = false;
  // Set when run() leaves the loop; post() then drops new tasks and run_tasks returns without
  // running any.
  bool stopped = false;
  // The first code asked for wins; later quits keep it.
  std::optional<int> exit_code;

  // Messages for the pages, by label; any thread. `labels` mirrors the windows that exist.
  std::mutex outbox_mutex;
  std::set<std::string, std::less<>> labels;
  // Per label, oldest first, capped at kMaxQueuedMessages.
  std::map<std::string, std::deque<std::string>, std::less<>> outbox;
  // Coalesces flush requests into one pending idle source.
  bool flush_scheduled = false;

  // std::less<> lets a string_view look up the map without building a std::string.
  Window* find(std::string_view label) {
    const auto found = windows.find(label);
    return found == windows.end() ? nullptr : &found->second;
  }

  // The batch is swapped out under the lock and run without it, so a task can call post(). The
  // flag is cleared first, so a task posted during the run gets a fresh idle source.
  void run_tasks() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(loop_mutex);
      tasks_scheduled = false;
      if (stopped) return;
      batch.swap(tasks);
    }
    for (auto& task : batch) task();
  }

  void push_message(std::string_view label, const std::string& message) {
    std::lock_guard lock(outbox_mutex);
    auto& queue = outbox[std::string(label)];
    // With 2048 messages queued, the next push drops the oldest, so the queue stays at 2048.
    if (queue.size() >= kMaxQueuedMessages) queue.pop_front();
    queue.push_back(message);
    schedule_flush_locked();
  }

  // The caller must hold outbox_mutex. The flush runs at idle priority, after pending
  // default-priority work.
  void schedule_flush_locked() {
    if (flush_scheduled) return;
    flush_scheduled = true;
    on_loop(
        [weak = weak_from_this()] {
          if (auto self = weak.lock()) self->flush();
        },
        G_PRIORITY_DEFAULT_IDLE);
  }

  // Loop thread: hands every loaded page its queued messages in one script.
  void flush() {
    std::vector<std::pair<WebKitWebView*, std::vector<std::string>>> batches;
    {
      std::lock_guard lock(outbox_mutex);
      flush_scheduled = false;
      for (auto& [label, queue] : outbox) {
        Window* window = find(label);
        if (window == nullptr || !window->loaded || queue.empty()) continue;
        batches.emplace_back(window->view, std::vector<std::string>(std::make_move_iterator(queue.begin()),
                                                                    std::make_move_iterator(queue.end())));
        queue.clear();
      }
    }
    for (const auto& [view, messages] : batches) {
      // The scripts are evaluated after the lock is released.
      const std::string script = delivery_script(messages);
      webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    }
  }

  // --- files dragged onto a window (the notch's shelf) ---

  static PageBridge* bridge_of(gpointer data) {
    auto self = static_cast<WindowTarget*>(data)->host.lock();
    return self ? self->bridge : nullptr;
  }

  static gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
    // Every motion offers a copy, and returning TRUE tells GTK that this handler claims the drag.
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    if (PageBridge* bridge = bridge_of(data)) bridge->on_drag_over(static_cast<WindowTarget*>(data)->label, true);
    return TRUE;
  }

  static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    if (PageBridge* bridge = bridge_of(data)) bridge->on_drag_over(static_cast<WindowTarget*>(data)->label, false);
  }

  static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
    // The paths arrive later, in drag-data-received. Returning TRUE claims the drop.
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
  }

  static void on_drag_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
                                    guint, guint time, gpointer data) {
    std::vector<std::string> paths;
    if (gchar** uris = gtk_selection_data_get_uris(selection)) {
      for (gchar** uri = uris; *uri != nullptr; ++uri) {
        // Non-file URIs (a link dragged from a browser) are not files to stage.
        if (gchar* file = g_filename_from_uri(*uri, nullptr, nullptr)) {
          paths.push_back(valid_utf8(file));
          g_free(file);
        }
      }
      g_strfreev(uris);
    }
    // The drag is reported as a successful copy, with nothing deleted at the source, before the
    // paths go to the bridge.
    gtk_drag_finish(context, TRUE, FALSE, time);
    // The list can be empty when only non-file URIs were dropped.
    if (PageBridge* bridge = bridge_of(data)) bridge->on_files_dropped(static_cast<WindowTarget*>(data)->label, std::move(paths));
  }

  // --- bridge ---

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) {
    // Returning TRUE in every branch tells WebKit that a reply is given here or later.
    const auto* target = static_cast<WindowTarget*>(data);
    auto self = target->host.lock();
    // A page that calls after shutdown gets an error rather than waiting for a reply.
    if (!self || self->bridge == nullptr) {
      webkit_script_message_reply_return_error_message(reply, "Zivo is shutting down");
      return TRUE;
    }
    gchar* raw = jsc_value_to_string(value);
    const std::string text = raw != nullptr ? raw : "";
    g_free(raw);
    auto message = parse_page_message(text);
    if (!message) {
      webkit_script_message_reply_return_error_message(reply, message.error().c_str());
      return TRUE;
    }
    // Emits are answered with null at once; only calls wait for the bridge.
    if (const auto* emit = std::get_if<EmitMessage>(&message.value())) {
      self->bridge->on_emit(target->label, emit->event, emit->payload);
      JSCValue* done = jsc_value_new_null(jsc_value_get_context(value));
      webkit_script_message_reply_return_value(reply, done);
      g_object_unref(done);
      return TRUE;
    }
    const auto& call = std::get<CallMessage>(message.value());
    // Both live until the answer has gone back on the loop thread.
    webkit_script_message_reply_ref(reply);
    JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    // The bridge may answer on any thread. The answer is built there and handed to the loop, where
    // the reply and the context references are released.
    self->bridge->on_call(target->label, call.cmd, call.args, call_order(call), [reply, js, id = call.id](Result<Json> result) {
      on_loop([reply, js, text = reply_text(id, result)] {
        JSCValue* answer = jsc_value_new_string(js, text.c_str());
        webkit_script_message_reply_return_value(reply, answer);
        g_object_unref(answer);
        webkit_script_message_reply_unref(reply);
        g_object_unref(js);
      });
    });
    return TRUE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    const auto* target = static_cast<WindowTarget*>(data);
    auto self = target->host.lock();
    if (!self) return;
    Window* window = self->find(target->label);
    if (window == nullptr) return;
    // Clearing `loaded` when a load starts holds messages back during a reload; when the load
    // finishes, a flush delivers them.
    if (event == WEBKIT_LOAD_STARTED) window->loaded = false;
    if (event == WEBKIT_LOAD_FINISHED) {
      if (target->label == kNotchLabel) trace_phase("page-loaded");
      window->loaded = true;
      std::lock_guard lock(self->outbox_mutex);
      self->schedule_flush_locked();
    }
  }

  // The pages never leave the bundle: links to anywhere else are not followed inside a window.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    // Decisions other than navigations and new windows keep WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view address = uri != nullptr ? uri : "";
    const std::string prefix = std::string(kPageOrigin) + "/";
    // New-window requests are always ignored, even for the page origin. Navigations pass only
    // under kPageOrigin followed by "/", so the bare origin without the slash is ignored.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && address.starts_with(prefix)) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  // A crashed web process leaves an empty window behind; the page starts again instead.
  static void on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    webkit_web_view_reload(view);
  }

  // --- schemes ---

  void queue_scheme_job(SchemeJob::Kind kind, WebKitURISchemeRequest* request) {
    // The request is referenced here so it outlives this callback while a worker reads its file.
    auto* job = new SchemeJob{kind, WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), webkit_uri_scheme_request_get_uri(request),
                              std::nullopt, 500, {}, {}, {}};
    if (kind == SchemeJob::Kind::kMedia) {
      if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        // Only media requests forward Range; page files are always sent whole.
        if (const char* range = soup_message_headers_get_one(headers, "Range")) job->range = range;
      }
    }
    // With no pool, after run() has drained it, or when the push fails, the request is answered at
    // once with 503.
    if (workers == nullptr || !g_thread_pool_push(workers, job, nullptr)) {
      job->status = 503;
      finish_scheme_job(job);
    }
  }

  // `data` is the Impl passed to webkit_web_context_register_uri_scheme in start().
  static void on_page_scheme(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<Impl*>(data)->queue_scheme_job(SchemeJob::Kind::kPage, request);
  }

  static void on_media_scheme(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<Impl*>(data)->queue_scheme_job(SchemeJob::Kind::kMedia, request);
  }

  // A worker thread: reads the file, then finishes the request back on the loop thread.
  static void answer_scheme_job(gpointer data, gpointer user_data) {
    auto* job = static_cast<SchemeJob*>(data);
    auto* self = static_cast<Impl*>(user_data);
    // Page answers always carry the page policy and no-store, whatever their status.
    if (job->kind == SchemeJob::Kind::kPage) {
      PageAnswer answer = answer_page_request(self->page_root, job->uri);
      job->status = answer.status;
      job->content_type = std::move(answer.content_type);
      job->body = std::move(answer.body);
      job->headers = {{"Content-Security-Policy", desktop_page_policy()}, {"Cache-Control", "no-store"}};
    } else if (auto path = media_request_path(job->uri); path && self->bridge != nullptr) {
      MediaResponse media = self->bridge->on_media_request(*path, job->range);
      job->status = media.status;
      // Error statuses (400 and up) send no body but keep the bridge's headers.
      if (media.status < 400) job->body = std::move(media.body);
      for (auto& [name, value] : media.headers) {
        // A Content-Type header also sets the response's content type, and it is still sent among
        // the headers.
        if (name == "Content-Type") job->content_type = value;
        job->headers.emplace_back(std::move(name), std::move(value));
      }
    } else {
      // A media address that media_request_path rejects, or a media request after the bridge is
      // gone, gets 400.
      job->status = 400;
    }
    on_loop([job] { finish_scheme_job(job); });
  }

  static gboolean on_quit_signal(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->request_quit(0);
    // G_SOURCE_CONTINUE keeps the handler, so a second signal is still seen. A signal always asks
    // for exit code 0.
    return G_SOURCE_CONTINUE;
  }

  // Can be called before the loop exists; the code is kept, and quit() also posts a loop-side
  // quit.
  void request_quit(int code) {
    {
      std::lock_guard lock(loop_mutex);
      if (!exit_code) exit_code = code;
    }
    if (loop != nullptr) g_main_loop_quit(loop);
  }
};

DesktopHost::DesktopHost(DesktopHostOptions options) : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
}

// Windows are destroyed before the warm view. The pool is freed with wait set, so queued jobs
// finish before the context and loop go.
DesktopHost::~DesktopHost() {
  for (auto& [label, window] : impl_->windows) gtk_widget_destroy(window.window);
  impl_->windows.clear();
  impl_->drop_warm_view();
  if (impl_->workers != nullptr) g_thread_pool_free(impl_->workers, FALSE, TRUE);
  if (impl_->context != nullptr) g_object_unref(impl_->context);
  if (impl_->loop != nullptr) g_main_loop_unref(impl_->loop);
}

// Calling start() again after a success does nothing. Every failure returns before GTK is
// initialised.
Status DesktopHost::start() {
  Impl& self = *impl_;
  if (self.started) return ok_status();
  std::error_code error;
  // canonical fails on a missing folder, and a folder without index.html is refused too.
  self.page_root = std::filesystem::canonical(self.options.page_dir, error);
  if (error || !std::filesystem::is_regular_file(self.page_root / "index.html", error)) {
    return fail("page folder not found: " + path_text(self.options.page_dir));
  }
  // The overlay's pointer, input shapes and pill windows are X11; under Wayland that is XWayland.
  gdk_set_allowed_backends("x11");
  // The pages are small: their tiles are painted on the CPU and only composited with GL. Skia's GL
  // painting compiles a shader per kind of drawing first, which where GL is software (llvmpipe)
  // held the first pill back by seconds and kept its compiler's memory. Set before GTK starts a
  // thread; a user's own choice stands.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // gdk_set_allowed_backends and g_setenv above must run before gtk_init_check.
  trace_phase("host");
  if (!gtk_init_check(nullptr, nullptr)) return fail(std::string(kNoDisplay));
  trace_phase("gtk");

  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMb);
  self.context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  // The pages are an app, not documents to browse: no back-forward or page cache to keep warm.
  webkit_web_context_set_cache_model(self.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(self.context);
  // Both schemes are marked secure and CORS-enabled before any view loads from them.
  for (const std::string_view scheme : {kPageScheme, std::string_view(kMediaScheme)}) {
    const std::string name(scheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
  }
  // The raw Impl pointer works because the context lives no longer than the Impl; the destructor
  // unrefs it.
  webkit_web_context_register_uri_scheme(self.context, std::string(kPageScheme).c_str(), &Impl::on_page_scheme, &self,
                                         nullptr);
  webkit_web_context_register_uri_scheme(self.context, kMediaScheme, &Impl::on_media_scheme, &self,
                                         nullptr);

  // Four shared, non-exclusive threads that call answer_scheme_job with the Impl as user data.
  self.workers = g_thread_pool_new(&Impl::answer_scheme_job, &self, kSchemeWorkers, FALSE, nullptr);
  WebKitSettings* settings = page_settings();
  // ref_sink takes ownership of the floating view, which has no parent. Loading about:blank starts
  // the web process early.
  self.warm_view = WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self.context, "settings", settings, nullptr)));
  g_object_unref(settings);
  webkit_web_view_load_uri(self.warm_view, "about:blank");
  self.loop = g_main_loop_new(nullptr, FALSE);
  self.started = true;
  return ok_status();
}

// Starts on demand and returns 1 if start fails. The bridge is set before set-up, so page calls
// made during set-up reach it.
int DesktopHost::run(PageBridge& bridge) {
  Impl& self = *impl_;
  if (!self.started) {
    if (auto started = start(); !started) return 1;
  }
  self.bridge = &bridge;
  const guint term = g_unix_signal_add(SIGTERM, &Impl::on_quit_signal, &self);
  const guint interrupt = g_unix_signal_add(SIGINT, &Impl::on_quit_signal, &self);

  trace_phase("app");
  const bool set_up = bridge.on_setup().ok();
  trace_phase("set-up");
  // A quit asked for during set-up is seen here, and then the loop is never run.
  bool quit_early = !set_up;
  {
    std::lock_guard lock(self.loop_mutex);
    quit_early = quit_early || self.exit_code.has_value();
    // A failed set-up overwrites any exit code asked for earlier.
    if (!set_up) self.exit_code = kSetupFailedExitCode;
  }
  if (!quit_early) g_main_loop_run(self.loop);

  g_source_remove(term);
  g_source_remove(interrupt);
  // Tasks left behind are dropped here, on the loop thread that would have run them.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(self.loop_mutex);
    // From here, post() drops new tasks. The leftover tasks are destroyed after the lock is
    // released, so a destructor that calls post() cannot deadlock on loop_mutex.
    self.stopped = true;
    dropped.swap(self.tasks);
  }
  dropped.clear();

  // on_exit runs before the workers are drained, so jobs in flight can still reach the bridge.
  bridge.on_exit();
  // Scheme workers still call into the bridge; none may outlive this call.
  if (self.workers != nullptr) {
    g_thread_pool_free(self.workers, FALSE, TRUE);
    self.workers = nullptr;
  }
  self.bridge = nullptr;
  // exit_code is read under the lock because quit() may write it from another thread.
  std::lock_guard lock(self.loop_mutex);
  return self.exit_code.value_or(0);
}

// Callable from any thread. Tasks posted before the loop runs wait in the queue until it does.
void DesktopHost::post(std::function<void()> task) {
  std::lock_guard lock(impl_->loop_mutex);
  if (impl_->stopped) return;
  impl_->tasks.push_back(std::move(task));
  if (impl_->tasks_scheduled) return;
  impl_->tasks_scheduled = true;
  on_loop([weak = std::weak_ptr<Impl>(impl_)] {
    if (auto self = weak.lock()) self->run_tasks();
  });
}

void DesktopHost::quit(int exit_code) {
  impl_->request_quit(exit_code);
  // A quit asked for before the loop has started running would otherwise be lost.
  on_loop([weak = std::weak_ptr<Impl>(impl_)] {
    // Running once the loop is running, this covers a quit asked for before g_main_loop_run, when
    // the earlier g_main_loop_quit did not stop a loop that was not yet running.
    if (auto self = weak.lock(); self && self->loop != nullptr) g_main_loop_quit(self->loop);
  });
}

void DesktopHost::deliver_to_all(const std::string& message) {
  std::vector<std::string> targets;
  {
    std::lock_guard lock(impl_->outbox_mutex);
    // The labels are copied so that deliver_to, which locks outbox_mutex itself, is called without
    // holding that non-recursive mutex.
    targets.assign(impl_->labels.begin(), impl_->labels.end());
  }
  for (const auto& label : targets) deliver_to(label, message);
}

void DesktopHost::deliver_to(std::string_view label, const std::string& message) {
  {
    std::lock_guard lock(impl_->outbox_mutex);
    // Messages for a label with no window are dropped, not kept for a later window.
    if (!impl_->labels.contains(label)) return;
  }
  impl_->push_message(label, message);
}

// Loop thread only, because it touches `windows` and GTK. Creating a window that already exists
// fails.
Status DesktopHost::create_window(const WindowSpec& details) {
  Impl& self = *impl_;
  if (!self.started) return fail("the desktop host has not started");
  if (details.label.empty()) return fail("a window needs a label");
  if (self.windows.contains(details.label)) return fail("window already exists: " + details.label);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), details.title.c_str());
  // Transparent pixels need an RGBA visual (and a compositor; without one they show black).
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) gtk_widget_set_visual(window, rgba);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
  // Overlay windows never take focus, until set_focusable turns it on.
  gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
  gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(window), type_hint_of(details.label));
  // Shows the window on every virtual desktop.
  gtk_window_stick(GTK_WINDOW(window));
  // The app decides when a window goes; a window manager's close button does nothing.
  g_signal_connect(window, "delete-event", G_CALLBACK(gtk_true), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string handler(kBridgeHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr);
  // Injected at document start in the top frame, before any page script runs.
  WebKitUserScript* marker = webkit_user_script_new(desktop_host_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, marker);
  webkit_user_script_unref(marker);
  // The first-frame watcher is added only to the notch, and only when phase tracing is on.
  if (tracing_phases() && details.label == kNotchLabel) {
    const std::string first_frame(kFirstFrameHandlerName);
    webkit_user_content_manager_register_script_message_handler(content, first_frame.c_str());
    g_signal_connect(content, ("script-message-received::" + first_frame).c_str(), G_CALLBACK(&on_first_frame), nullptr);
    WebKitUserScript* watch = webkit_user_script_new(first_frame_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, watch);
    webkit_user_script_unref(watch);
  }
  const std::string message_signal = "script-message-with-reply-received::" + handler;
  // Each connection carries its own WindowTarget, which free_target deletes when the handler is
  // disconnected.
  g_signal_connect_data(content, message_signal.c_str(), G_CALLBACK(&Impl::on_script_message),
                        new WindowTarget{impl_, details.label}, &free_target, GConnectFlags{});

  WebKitSettings* settings = page_settings();

  // Later windows share the first one's web process, as the one-renderer rule of the pages asks.
  const Impl::Window* first = self.find(kNotchLabel);
  // The notch joins the warm view if it is created first. The warm view is dropped after any first
  // window, so a view with neither a notch nor a warm view to relate to is built on the context
  // directly.
  WebKitWebView* related = first != nullptr ? first->view : self.warm_view;
  GObject* view_object =
      related != nullptr
          ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content,
                                  "settings", settings, nullptr))
          : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self.context, "user-content-manager", content,
                                  "settings", settings, nullptr));
  // Only the local references are released here.
  g_object_unref(settings);
  g_object_unref(content);
  WebKitWebView* view = WEBKIT_WEB_VIEW(view_object);

  const GdkRGBA clear{0, 0, 0, 0};
  // Together with the RGBA visual and the app-paintable window, this lets transparent page pixels
  // show through.
  webkit_web_view_set_background_color(view, &clear);
  g_signal_connect_data(view, "load-changed", G_CALLBACK(&Impl::on_load_changed), new WindowTarget{impl_, details.label},
                        &free_target, GConnectFlags{});
  g_signal_connect(view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), nullptr);
  // gtk_true returns TRUE, so no context menu opens.
  g_signal_connect(view, "context-menu", G_CALLBACK(gtk_true), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&Impl::on_process_terminated), nullptr);
  if (details.label == kNotchLabel) {
    // Files dropped on the notch go to the shelf, not into the page.
    static const GtkTargetEntry kUriList[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    // With no default flags, GTK does nothing for the drop on its own; the four handlers below
    // handle motion, leave, drop and data.
    gtk_drag_dest_set(GTK_WIDGET(view), GtkDestDefaults{}, kUriList, 1, GDK_ACTION_COPY);
    const std::pair<const char*, GCallback> drag_signals[] = {
        {"drag-motion", G_CALLBACK(&Impl::on_drag_motion)},
        {"drag-leave", G_CALLBACK(&Impl::on_drag_leave)},
        {"drag-drop", G_CALLBACK(&Impl::on_drag_drop)},
        {"drag-data-received", G_CALLBACK(&Impl::on_drag_data_received)}};
    for (const auto& [name, handler] : drag_signals) {
      g_signal_connect_data(view, name, handler, new WindowTarget{impl_, details.label}, &free_target, GConnectFlags{});
    }
  }

  if (details.resizable) {
    gtk_window_set_default_size(GTK_WINDOW(window), details.width, details.height);
    GdkGeometry limits{};
    int hints = 0;
    if (details.min_width > 0 || details.min_height > 0) {
      limits.min_width = details.min_width;
      limits.min_height = details.min_height;
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (details.max_width > 0 || details.max_height > 0) {
      // A zero limit means no limit on that side: max_width 800 with max_height 0 gives 800 by
      // G_MAXINT.
      limits.max_width = details.max_width > 0 ? details.max_width : G_MAXINT;
      limits.max_height = details.max_height > 0 ? details.max_height : G_MAXINT;
      hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, static_cast<GdkWindowHints>(hints));
  } else {
    // Fixed windows are sized by the view's size request, not by geometry hints.
    gtk_widget_set_size_request(GTK_WIDGET(view), details.width, details.height);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  // Realized now so that input shapes and X ids exist before the window is ever mapped.
  gtk_widget_realize(window);

  // From this point deliver_to accepts messages for the label; they stay queued until the page
  // finishes loading.
  self.windows.emplace(details.label, Impl::Window{details, window, view, false, false, false});
  {
    std::lock_guard lock(self.outbox_mutex);
    self.labels.insert(details.label);
  }
  if (const auto overlay = overlay_window_of(details.label); overlay && self.options.own_windows) {
    GdkWindow* native = gtk_widget_get_window(window);
    // The X id of the notch or taskbar goes to own_windows, so other code can recognise the host's
    // own windows.
    if (native != nullptr && GDK_IS_X11_WINDOW(native)) self.options.own_windows->set(*overlay, GDK_WINDOW_XID(native));
  }

  webkit_web_view_load_uri(view, desktop_page_url(details.url).c_str());
  if (details.label == kNotchLabel) trace_phase("view");
  // The first page now holds the web process.
  self.drop_warm_view();
  // If show_window or hide_window runs before this idle callback, it clears pending_show and the
  // callback then does nothing.
  if (details.visible) {
    // Mapped after the set-up step has placed it, so it never flashes at the screen's corner.
    self.windows.at(details.label).pending_show = true;
    on_loop([weak = std::weak_ptr<Impl>(impl_), label = details.label] {
      auto me = weak.lock();
      if (!me) return;
      Impl::Window* window = me->find(label);
      if (window == nullptr || !window->pending_show) return;
      window->pending_show = false;
      gtk_widget_show(window->window);
      if (label == kNotchLabel) trace_phase("shown");
    });
  }
  return ok_status();
}

bool DesktopHost::has_window(std::string_view label) { return impl_->find(label) != nullptr; }

void DesktopHost::show_window(std::string_view label) {
  Impl::Window* window = impl_->find(label);
  if (window == nullptr) return;
  window->pending_show = false;
  gtk_widget_show(window->window);
}

void DesktopHost::hide_window(std::string_view label) {
  Impl::Window* window = impl_->find(label);
  if (window == nullptr) return;
  window->pending_show = false;
  gtk_widget_hide(window->window);
}

// Queued messages are discarded under the lock, so no later flush targets this label. The widget
// pointer is copied before erase invalidates `found`.
void DesktopHost::close_window(std::string_view label) {
  Impl& self = *impl_;
  const auto found = self.windows.find(label);
  if (found == self.windows.end()) return;
  GtkWidget* window = found->second.window;
  if (const auto overlay = overlay_window_of(label); overlay && self.options.own_windows) {
    self.options.own_windows->clear(*overlay);
  }
  {
    std::lock_guard lock(self.outbox_mutex);
    if (const auto known = self.labels.find(label); known != self.labels.end()) self.labels.erase(known);
    if (const auto queued = self.outbox.find(label); queued != self.outbox.end()) self.outbox.erase(queued);
  }
  self.windows.erase(found);
  gtk_widget_destroy(window);
}

std::optional<bool> DesktopHost::is_window_visible(std::string_view label) {
  const Impl::Window* window = impl_->find(label);
  if (window == nullptr) return std::nullopt;
  // A window waiting for its first show already counts as visible.
  return window->pending_show || gtk_widget_get_visible(window->window);
}

void DesktopHost::set_window_rect(std::string_view label, const WindowRect& rect) {
  Impl::Window* window = impl_->find(label);
  if (window == nullptr) return;
  // The app speaks physical pixels; GTK places and sizes in the monitor's logical ones.
  const double scale = std::max(1, gtk_widget_get_scale_factor(window->window));
  // With scale 2, a rect of 1920×100 at (0, 1340) becomes 960×50 at (0, 670). std::lround rounds
  // halves away from zero, so 101 becomes 51.
  const auto logical = [scale](int value) { return static_cast<int>(std::lround(value / scale)); };
  const int width = std::max(1, logical(rect.width));
  const int height = std::max(1, logical(rect.height));
  gtk_window_move(GTK_WINDOW(window->window), logical(rect.x), logical(rect.y));
  // A fixed window's view keeps its size request as a minimum, so the request is updated first or
  // the window could not shrink.
  if (!window->details.resizable) gtk_widget_set_size_request(GTK_WIDGET(window->view), width, height);
  gtk_window_resize(GTK_WINDOW(window->window), width, height);
}

std::optional<WindowRect> DesktopHost::window_rect(std::string_view label) {
  Impl::Window* window = impl_->find(label);
  if (window == nullptr) return std::nullopt;
  const int scale = std::max(1, gtk_widget_get_scale_factor(window->window));
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(window->window), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window->window), &width, &height);
  // Multiplying back does not undo the rounding in set_window_rect: a width of 101 was placed as
  // 51 and reads back as 102.
  return WindowRect{x * scale, y * scale, width * scale, height * scale};
}

namespace {

// A window-manager move or resize ends when the user lets go of the button. The window manager
// holds the pointer meanwhile, so the button is read from the pointer's state, not from events.
constexpr guint kButtonPollMs = 30;
// 120 seconds.
constexpr gint64 kLongestDragUs = 120LL * 1000 * 1000;  // a stuck button never holds the caller

// Owned by the polling timeout and deleted in poll_button when the watch ends.
struct ButtonWatch {
  GdkDevice* pointer;
  gint64 deadline;
  std::function<void()> done;
};

gboolean poll_button(gpointer data) {
  auto* watch = static_cast<ButtonWatch*>(data);
  GdkModifierType mask{};
  GdkWindow* root = gdk_screen_get_root_window(gdk_screen_get_default());
  gdk_window_get_device_position(root, watch->pointer, nullptr, nullptr, &mask);
  if ((mask & GDK_BUTTON1_MASK) != 0 && g_get_monotonic_time() < watch->deadline) return G_SOURCE_CONTINUE;
  // `done` is moved out before the watch is deleted, then called last, so it runs exactly once
  // even if it starts another drag.
  auto done = std::move(watch->done);
  delete watch;
  done();
  return G_SOURCE_REMOVE;
}

// With no seat or pointer, `done` runs at once. The drag uses button 1 at the pointer's current
// root position.
void begin_drag(GtkWidget* window, std::optional<GdkWindowEdge> edge, std::function<void()> done) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat == nullptr ? nullptr : gdk_seat_get_pointer(seat);
  if (pointer == nullptr) return done();
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  if (edge) gtk_window_begin_resize_drag(GTK_WINDOW(window), *edge, 1, x, y, GDK_CURRENT_TIME);
  else gtk_window_begin_move_drag(GTK_WINDOW(window), 1, x, y, GDK_CURRENT_TIME);
  g_timeout_add(kButtonPollMs, poll_button, new ButtonWatch{pointer, g_get_monotonic_time() + kLongestDragUs, std::move(done)});
}

}  // namespace

void DesktopHost::begin_window_move(std::string_view label, std::function<void()> done) {
  Impl::Window* window = impl_->find(label);
  // An unknown label still calls `done`, so a caller waiting on it is never left hanging.
  if (window == nullptr) return done();
  begin_drag(window->window, std::nullopt, std::move(done));
}

void DesktopHost::begin_window_resize(std::string_view label, std::function<void()> done) {
  Impl::Window* window = impl_->find(label);
  if (window == nullptr) return done();
  // Resizes always start from the bottom-right corner.
  begin_drag(window->window, GDK_WINDOW_EDGE_SOUTH_EAST, std::move(done));
}

void DesktopHost::set_click_through(std::string_view label, bool click_through) {
  Impl::Window* window = impl_->find(label);
  if (window == nullptr) return;
  GdkWindow* native = gtk_widget_get_window(window->window);
  if (native == nullptr) return;
  if (GDK_IS_X11_WINDOW(native)) {
    set_x11_click_through(GDK_WINDOW_XDISPLAY(native), GDK_WINDOW_XID(native), click_through);
    return;
  }
  cairo_region_t* nothing = cairo_region_create();
  // An empty input region lets every click pass through the window; a null region restores the
  // default shape.
  gdk_window_input_shape_combine_region(native, click_through ? nothing : nullptr, 0, 0);
  cairo_region_destroy(nothing);
}

void DesktopHost::set_focusable(std::string_view label, bool focusable) {
  Impl::Window* window = impl_->find(label);
  if (window == nullptr) return;
  gtk_window_set_accept_focus(GTK_WINDOW(window->window), focusable);
  // Turning focus off only stops the window from accepting focus; if it already has focus, it
  // keeps it.
  if (focusable) {
    gtk_window_present(GTK_WINDOW(window->window));
    gtk_widget_grab_focus(GTK_WIDGET(window->view));
  }
}

// WebKitGTK has no suspend call for one view: a hidden window already stops painting and throttles
// its timers, and the context's memory-pressure limit frees caches. The flag is only kept.
void DesktopHost::set_view_asleep(std::string_view label, bool asleep) {
  if (Impl::Window* window = impl_->find(label)) window->asleep = asleep;
}

ScreenInfo DesktopHost::primary_screen() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return ScreenInfo{};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Without a primary monitor, the first monitor is used; with no monitors, an empty ScreenInfo is
  // returned.
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return ScreenInfo{};
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  // GDK gives logical pixels, and they are scaled to physical ones: 1280×720 at scale 2 gives
  // 2560×1440.
  return ScreenInfo{area.width * scale, area.height * scale, static_cast<double>(scale), area.x * scale,
                    area.y * scale};
}

}  // namespace zivo
