// The open windows of an EWMH desktop over Zivo's own Display connection: _NET_CLIENT_LIST in
// mapping order, names, process ids and _NET_WM_ICON, and the window manager's client messages for
// focus, minimize, close and show-desktop. Only windows the window manager lists are acted on.
//
// Every request goes out through Xlib's XCB side and every answer is awaited against one deadline
// per listing or action: a server that stops answering costs what had not arrived by then, and
// the late answers are thrown away when they come, so the connection stays in step.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/unicode_text.h"
#include "core/icons/argb_icons.h"
#include "core/icons/png_icon.h"
#include "core/taskbar/window_list.h"
#include "platform/linux/app_icons.h"
#include "platform/linux/x11_overlay.h"
#include "ports/window_list.h"

namespace zivo {
using CallStatus = Status;  // Xlib defines Status as a macro
}  // namespace zivo

// Xlib's macros (Status, None, Bool ...) clash with ours: its headers come after Zivo's.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply: the wait that can give up

namespace zivo {
namespace {

// Upper bounds on what one property read may bring over, in 32-bit units.
constexpr std::uint32_t kMaxTitleUnits = 1 << 16;  // 256 KB of title
constexpr std::uint32_t kMaxIconUnits = 1 << 20;   // 4 MB of icons
constexpr std::uint32_t kMaxListUnits = 1 << 14;
constexpr std::uint32_t kMaxClassUnits = 256;
constexpr std::uint32_t kIconicState = 3;  // ICCCM's WM_CHANGE_STATE value for "minimize"

constexpr const char* kAtomNames[] = {
    "_NET_ACTIVE_WINDOW",         "_NET_CURRENT_DESKTOP",        "_NET_CLIENT_LIST",
    "_NET_WM_STATE",              "_NET_WM_STATE_HIDDEN",        "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_DESKTOP",            "_NET_WM_WINDOW_TYPE",         "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",   "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_PID",
    "_NET_WM_NAME",               "UTF8_STRING",                 "_NET_WM_ICON",
    "_NET_CLOSE_WINDOW",          "_NET_SHOWING_DESKTOP",        "WM_CHANGE_STATE"};
constexpr const char* kKeptOutTypes[] = {"_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK",
                                         "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU",
                                         "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH"};

// Answers to requests already sent, each awaited until one shared deadline. Once the deadline
// has passed, only answers already on hand are taken; the rest are discarded unread.
class XAnswers {
 public:
  explicit XAnswers(xcb_connection_t* connection)
      : connection_(connection),
        deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowServerReplyBudgetMs)) {}

  // The reply (malloc'd, freed by the caller) or null: an X error, no answer in time, or a broken
  // connection.
  void* wait(unsigned int sequence) {
    xcb_flush(connection_);  // cheap when nothing is waiting to go out
    for (;;) {
      void* reply = nullptr;
      xcb_generic_error_t* error = nullptr;
      if (xcb_poll_for_reply(connection_, sequence, &reply, &error) != 0) {
        std::free(error);
        return reply;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        missed_ = true;
        xcb_discard_reply(connection_, sequence);
        return nullptr;
      }
      pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
  }

  bool missed() const { return missed_; }

 private:
  xcb_connection_t* connection_;
  std::chrono::steady_clock::time_point deadline_;
  bool missed_ = false;
};

template <class Reply>
struct FreeReply {
  void operator()(Reply* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply<xcb_get_property_reply_t>>;

// A 32-bit property as its values; empty when absent, wrongly typed or not answered.
std::vector<std::uint32_t> values32(const PropertyReply& reply, xcb_atom_t type) {
  if (!reply || reply->type != type || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get()) / 4;
  return std::vector<std::uint32_t>(values, values + length);
}

std::optional<std::string> text8(const PropertyReply& reply, xcb_atom_t type) {
  if (!reply || reply->type != type || reply->format != 8) return std::nullopt;
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// WM_CLASS: the instance, then the class, each ended by a NUL.
std::pair<std::string, std::string> wm_class_parts(const PropertyReply& reply) {
  const auto text = text8(reply, XCB_ATOM_STRING);
  if (!text) return {};
  const std::size_t end = text->find('\0');
  if (end == std::string::npos) return {*text, ""};
  std::string rest = text->substr(end + 1);
  if (const std::size_t second = rest.find('\0'); second != std::string::npos) rest.resize(second);
  return {text->substr(0, end), rest};
}

std::string exe_of_pid(std::uint32_t pid) {
  if (pid == 0) return {};
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? std::string() : exe.string();
}

class X11WindowList : public WindowList {
 public:
  explicit X11WindowList(Display* display)
      : display_(display), connection_(XGetXCBConnection(display)), root_(DefaultRootWindow(display)) {
    x11_adopt_display(display_);
  }
  ~X11WindowList() override {
    if (!x11_display_lost(display_)) XCloseDisplay(display_);
    x11_release_display(display_);
  }

  WindowSnapshot snapshot() override {
    std::lock_guard lock(mutex_);
    WindowSnapshot snapshot;
    snapshot.own_pid = static_cast<std::uint32_t>(getpid());
    if (!ready()) return snapshot;
    XAnswers answers(connection_);
    auto active = ask(root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    auto desktop = ask(root_, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    auto clients = ask(root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, kMaxListUnits);
    const auto active_ids = values32(take(answers, active), XCB_ATOM_WINDOW);
    const auto desktop_ids = values32(take(answers, desktop), XCB_ATOM_CARDINAL);
    const auto client_ids = values32(take(answers, clients), XCB_ATOM_WINDOW);
    snapshot.foreground = active_ids.empty() ? 0 : static_cast<std::int64_t>(active_ids[0]);
    // -1: the window manager names no current desktop, so no window counts as elsewhere.
    const std::int64_t current_desktop = desktop_ids.empty() ? -1 : desktop_ids[0];

    // Every window's questions go out together: one wait for the lot, not one per question.
    std::vector<Questions> asked;
    asked.reserve(client_ids.size());
    for (std::uint32_t window : client_ids) asked.push_back(ask_about(window));
    for (std::size_t i = 0; i < client_ids.size(); ++i) {
      snapshot.windows.push_back(facts(answers, client_ids[i], asked[i], current_desktop));
    }
    return snapshot;
  }

  std::optional<std::string> path_icon(const std::string& path) override { return app_icon_for_path(path); }

  std::optional<std::string> window_icon(std::int64_t handle) override {
    std::vector<std::uint32_t> data;
    AppIdentity who;
    {
      std::lock_guard lock(mutex_);
      if (!ready() || handle <= 0 || handle > UINT32_MAX) return std::nullopt;
      const auto window = static_cast<xcb_window_t>(handle);
      XAnswers answers(connection_);
      auto clients = ask(root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, kMaxListUnits);
      auto icon = ask(window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, kMaxIconUnits);
      auto wm_class = ask(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kMaxClassUnits);
      auto pid = ask(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
      const bool listed = contains(values32(take(answers, clients), XCB_ATOM_WINDOW), window);
      data = values32(take(answers, icon), XCB_ATOM_CARDINAL);
      std::tie(who.wm_instance, who.wm_class) = wm_class_parts(take(answers, wm_class));
      const auto pids = values32(take(answers, pid), XCB_ATOM_CARDINAL);
      if (!listed) return std::nullopt;
      if (!pids.empty()) who.exe_path = exe_of_pid(pids[0]);
    }
    // No lock from here on: decoding and the theme's files take their time. The application's
    // theme icon comes first: window managers put a stand-in _NET_WM_ICON on windows that set
    // none, and the theme's drawing is the one the rest of the desktop shows.
    if (auto themed = app_icon_for(who)) return themed;
    const auto best = best_argb_image(argb_images(data));
    if (!best) return std::nullopt;
    const BgraIcon icon = argb_to_bgra_icon(*best);
    return icon_data_url(icon.width, icon.height, icon.bgra);
  }

  void focus_or_toggle(std::int64_t handle) override {
    std::lock_guard lock(mutex_);
    if (!ready() || handle <= 0 || handle > UINT32_MAX) return;
    const auto window = static_cast<xcb_window_t>(handle);
    XAnswers answers(connection_);
    auto clients = ask(root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, kMaxListUnits);
    auto active = ask(root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    auto state = ask(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 64);
    if (!contains(values32(take(answers, clients), XCB_ATOM_WINDOW), window)) return;
    const auto active_ids = values32(take(answers, active), XCB_ATOM_WINDOW);
    const bool hidden = contains(values32(take(answers, state), XCB_ATOM_ATOM), atom("_NET_WM_STATE_HIDDEN"));
    const bool in_front = !active_ids.empty() && active_ids[0] == window;
    if (in_front && !hidden) {
      send_to_root(window, atom("WM_CHANGE_STATE"), {kIconicState, 0, 0});
    } else {
      // Source 2: a pager or taskbar asks, which window managers honour over focus stealing rules.
      send_to_root(window, atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0});
    }
  }

  CallStatus close(std::int64_t handle) override {
    std::lock_guard lock(mutex_);
    if (!ready() || handle <= 0 || handle > UINT32_MAX) return fail(std::string(kInvalidWindowHandleText));
    const auto window = static_cast<xcb_window_t>(handle);
    XAnswers answers(connection_);
    auto clients = ask(root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, kMaxListUnits);
    if (!contains(values32(take(answers, clients), XCB_ATOM_WINDOW), window)) return fail(std::string(kInvalidWindowHandleText));
    send_to_root(window, atom("_NET_CLOSE_WINDOW"), {XCB_CURRENT_TIME, 2, 0});
    return ok_status();
  }

  void show_desktop_toggle() override {
    std::lock_guard lock(mutex_);
    if (!ready()) return;
    XAnswers answers(connection_);
    auto showing = ask(root_, atom("_NET_SHOWING_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    const auto values = values32(take(answers, showing), XCB_ATOM_CARDINAL);
    // Unanswered: the state is unknown, and a guess would be as likely to hide as to show.
    if (answers.missed()) return;
    const std::uint32_t next = (!values.empty() && values[0] != 0) ? 0 : 1;
    send_to_root(root_, atom("_NET_SHOWING_DESKTOP"), {next, 0, 0});
  }

 private:
  // The questions about one window, in the order they were sent.
  struct Questions {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t state, desktop, type, transient_for, wm_class, pid, net_name, name;
  };

  // Atoms are the server's for its whole life: asked once, all together; missing ones are asked
  // again next time. False when the connection is gone or the names could not be had.
  bool ready() {
    if (x11_display_lost(display_)) return false;
    std::vector<std::pair<const char*, xcb_intern_atom_cookie_t>> asked;
    for (const char* name : kAtomNames) {
      if (!atoms_.contains(name)) {
        asked.emplace_back(name, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
      }
    }
    if (asked.empty()) return true;
    XAnswers answers(connection_);
    for (const auto& [name, cookie] : asked) {
      auto* reply = static_cast<xcb_intern_atom_reply_t*>(answers.wait(cookie.sequence));
      if (reply != nullptr) atoms_[name] = reply->atom;
      std::free(reply);
    }
    return atoms_.size() == std::size(kAtomNames);
  }

  xcb_atom_t atom(const char* name) const {
    const auto found = atoms_.find(name);
    return found == atoms_.end() ? static_cast<xcb_atom_t>(XCB_ATOM_NONE) : found->second;
  }

  xcb_get_property_cookie_t ask(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint32_t units) {
    return xcb_get_property(connection_, 0, window, property, type, 0, units);
  }

  static PropertyReply take(XAnswers& answers, xcb_get_property_cookie_t cookie) {
    return PropertyReply(static_cast<xcb_get_property_reply_t*>(answers.wait(cookie.sequence)));
  }

  static bool contains(const std::vector<std::uint32_t>& values, std::uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
  }

  Questions ask_about(xcb_window_t window) {
    Questions q;
    q.attributes = xcb_get_window_attributes(connection_, window);
    q.state = ask(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 64);
    q.desktop = ask(window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    q.type = ask(window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 16);
    q.transient_for = ask(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
    q.wm_class = ask(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kMaxClassUnits);
    q.pid = ask(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
    q.net_name = ask(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), kMaxTitleUnits);
    q.name = ask(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, kMaxTitleUnits);
    return q;
  }

  WindowFacts facts(XAnswers& answers, xcb_window_t window, const Questions& q,
                    std::int64_t current_desktop) {
    // Every answer is collected, even when an early one already rules the window out, so none is
    // left waiting on the connection.
    std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply<xcb_get_window_attributes_reply_t>> attributes(
        static_cast<xcb_get_window_attributes_reply_t*>(answers.wait(q.attributes.sequence)));
    const auto states = values32(take(answers, q.state), XCB_ATOM_ATOM);
    const auto desktop = values32(take(answers, q.desktop), XCB_ATOM_CARDINAL);
    const auto types = values32(take(answers, q.type), XCB_ATOM_ATOM);
    const auto owner = values32(take(answers, q.transient_for), XCB_ATOM_WINDOW);
    const auto wm_class = wm_class_parts(take(answers, q.wm_class));
    const auto pid = values32(take(answers, q.pid), XCB_ATOM_CARDINAL);
    const auto net_name = text8(take(answers, q.net_name), atom("UTF8_STRING"));
    const auto name = text8(take(answers, q.name), XCB_ATOM_STRING);

    WindowFacts f;
    f.handle = static_cast<std::int64_t>(window);
    // A window that went away while the list was read, or whose answer did not come in time, is
    // not listed.
    if (!attributes) {
      f.visible = false;
      return f;
    }
    f.minimized = contains(states, atom("_NET_WM_STATE_HIDDEN"));
    f.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE || f.minimized;
    if (current_desktop >= 0) {
      f.cloaked = !desktop.empty() && desktop[0] != 0xFFFFFFFFu && desktop[0] != current_desktop;
    }
    f.tool_window = contains(states, atom("_NET_WM_STATE_SKIP_TASKBAR"));
    for (const char* kept_out : kKeptOutTypes) {
      if (contains(types, atom(kept_out))) f.tool_window = true;
    }
    f.has_owner = !owner.empty() && owner[0] != 0;
    if (!wm_class.second.empty() || !wm_class.first.empty()) f.class_name = wm_class.second;
    f.pid = pid.empty() ? 0 : pid[0];
    // The title: _NET_WM_NAME in UTF-8, else WM_NAME, which is Latin-1.
    if (net_name && !net_name->empty()) {
      f.title = *net_name;
    } else if (name) {
      for (unsigned char c : *name) append_utf8(f.title, c);
    }
    f.exe_path = exe_of_pid(f.pid);
    return f;
  }

  // Client messages to the root window, as EWMH asks of pagers; errors are dropped unread.
  void send_to_root(xcb_window_t window, xcb_atom_t message, std::initializer_list<std::uint32_t> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = message;
    int i = 0;
    for (std::uint32_t value : data) event.data.data32[i++] = value;
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_discard_reply(connection_, sent.sequence);
    xcb_flush(connection_);
  }

  // One connection, one caller at a time: answers are matched to questions by sequence number.
  std::mutex mutex_;
  Display* display_;
  xcb_connection_t* connection_;
  xcb_window_t root_;
  std::map<std::string, xcb_atom_t, std::less<>> atoms_;
};

}  // namespace

std::unique_ptr<WindowList> make_system_window_list() {
  Display* display = x11_open_display();
  if (display == nullptr) return nullptr;
  return std::make_unique<X11WindowList>(display);
}

}  // namespace zivo
