// The X11 CLIPBOARD selection behind the Clipboard port. One thread with its own connection counts
// owner changes (XFixes) and, after a write, serves the text or files to whoever pastes: on X the
// data stays with its owner, so Zivo answers requests until another program takes the selection.
// Each read opens a short-lived connection and waits at most kReadTimeout for the owner.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "core/clipboard/clipboard.h"
#include "core/shelf/shelf.h"
#include "platform/linux/x11_overlay.h"
#include "ports/clipboard.h"

// Xlib defines Status as a macro: this file spells Zivo's as Result<Unit>.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace zivo {
namespace {

// A clipboard owner that never answers must not stall the watcher for long.
constexpr auto kReadTimeout = std::chrono::milliseconds(1000);
// How long take_selection waits for the serve thread to claim ownership before reporting a
// timeout.
constexpr auto kWriteTimeout = std::chrono::milliseconds(2000);

using Targets = std::map<std::string, std::string>;  // target name -> bytes served for it

// Polls with the milliseconds left. Returns false once the deadline has passed, on a poll timeout,
// or on a poll error.
bool wait_readable(int fd, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, static_cast<int>(left.count())) > 0;
}

// Each read uses its own connection and window, apart from the serve thread's. It asks the owner
// to convert CLIPBOARD to UTF8_STRING into the ZIVO_CLIPBOARD property, then waits for the
// SelectionNotify. A timeout leaves the result empty.
std::optional<std::string> read_selection_utf8() {
  Display* display = x11_open_display();
  if (display == nullptr) return std::nullopt;
  x11_adopt_display(display);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom incr = XInternAtom(display, "INCR", False);
  const Atom plain_utf8 = XInternAtom(display, "text/plain;charset=utf-8", False);
  const Atom property = XInternAtom(display, "ZIVO_CLIPBOARD", False);
  XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
  XFlush(display);

  std::optional<std::string> text;
  bool answered = false;
  const auto deadline = std::chrono::steady_clock::now() + kReadTimeout;
  // Already queued events are checked first. Then the socket is waited on until the deadline, and
  // XEventsQueued pulls new events into the queue for the next check.
  while (!answered) {
    XEvent event;
    if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
      answered = true;
      if (event.xselection.property == None) break;  // no text on the clipboard
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      // One byte past the cap tells "too large" without fetching more.
      const long longs = static_cast<long>(kClipboardMaxBlockBytes / 4 + 1);
      if (XGetWindowProperty(display, window, property, 0, longs, True, AnyPropertyType, &type, &format, &count,
                             &after, &data) == Success) {
        // INCR is how owners hand over texts far above the cap: never read. Some owners answer
        // every request with their one target (xclip with a picture): only text types count.
        const bool text_type = type == utf8 || type == XA_STRING || type == plain_utf8;
        if (type != incr && text_type && format == 8 && after == 0 && data != nullptr) {
          text = clipboard_text_from_utf8(std::string_view(reinterpret_cast<const char*>(data), count));
        }
        if (data != nullptr) XFree(data);
      }
      break;
    }
    if (x11_display_lost(display) || !wait_readable(ConnectionNumber(display), deadline)) break;
    XEventsQueued(display, QueuedAfterReading);
  }
  // On a lost display the function returns at once, without touching the server again.
  if (x11_display_lost(display)) return std::nullopt;
  XDestroyWindow(display, window);
  x11_release_display(display);
  XCloseDisplay(display);
  return text;
}

// Only the serve thread uses display_ after construction, until the destructor has joined it.
// owned_, pending_, has_pending_ and pending_reply_ are shared with caller threads under mutex_.
class X11Clipboard : public Clipboard {
 public:
  // XFixes on the root window reports CLIPBOARD owner changes, window destruction and client
  // closes. The wake pipe lets callers interrupt serve's poll. The thread starts last, after every
  // member it reads is set.
  X11Clipboard(Display* display, int xfixes_event_base) : display_(display), xfixes_base_(xfixes_event_base) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    targets_atom_ = XInternAtom(display_, "TARGETS", False);
    XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), clipboard_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XFlush(display_);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { serve(); });
  }

  // stopping_ is set before the wake so the woken loop sees it. The join comes before the pipe and
  // display are closed, because the thread uses both.
  ~X11Clipboard() override {
    stopping_ = true;
    wake();
    thread_.join();
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
    if (!x11_display_lost(display_)) {
      XDestroyWindow(display_, window_);
      x11_release_display(display_);
      XCloseDisplay(display_);
    }
  }

  // Counts every owner change XFixes reports, Zivo's own takes included.
  std::uint32_t sequence_number() override { return sequence_.load(std::memory_order_relaxed); }

  std::optional<std::string> read_text() override { return read_selection_utf8(); }

  // The same bytes are offered under two text target names.
  Result<Unit> write_text(const std::string& text) override {
    const std::string utf8 = valid_utf8(text);
    return take_selection({{"UTF8_STRING", utf8}, {"text/plain;charset=utf-8", utf8}});
  }

  // Files are offered both as a URI list and in the copied-files format.
  Result<Unit> write_files(const std::vector<std::string>& paths) override {
    return take_selection({{"text/uri-list", file_uri_list(paths)},
                           {"x-special/gnome-copied-files", gnome_copied_files(paths)}});
  }

 private:
  // The write is handed to the serve thread through pending_, because only that thread speaks on
  // display_. The promise carries back whether ownership was taken.
  Result<Unit> take_selection(Targets targets) {
    std::promise<bool> taken;
    auto answer = taken.get_future();
    {
      std::lock_guard lock(mutex_);
      pending_ = std::move(targets);
      pending_reply_ = std::move(taken);
      has_pending_ = true;
    }
    wake();
    // When the wait times out, whether ownership was taken stays unknown to the caller.
    if (answer.wait_for(kWriteTimeout) != std::future_status::ready) return fail(std::string(kClipboardTimedOut));
    if (!answer.get()) return fail("Clipboard ownership was refused");
    return ok_status();
  }

  // Any byte wakes the poll. The pipe is non-blocking, so a full pipe drops the byte without
  // blocking the writer.
  void wake() {
    if (wake_[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] const auto written = write(wake_[1], &byte, 1);
    }
  }

  // Each turn handles queued X events, applies a pending write, flushes, then blocks until the X
  // socket or the wake pipe is readable. A poll error just loops. The wake pipe is drained so it
  // does not stay readable.
  void serve() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!stopping_ && !x11_display_lost(display_)) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event);
      }
      apply_pending_write();
      XFlush(display_);
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) {
        char drain[64];
        while (read(wake_[0], drain, sizeof drain) > 0) {
        }
      }
    }
    // A write still waiting when the thread ends is refused rather than left to time out.
    std::lock_guard lock(mutex_);
    // Refusing fulfils the promise, so take_selection returns "refused" rather than waiting out
    // kWriteTimeout.
    if (has_pending_) pending_reply_.set_value(false), has_pending_ = false;
  }

  // Ownership is confirmed by reading the owner back. If another client holds it, owned_ is
  // cleared so no request is served.
  void apply_pending_write() {
    std::lock_guard lock(mutex_);
    if (!has_pending_) return;
    has_pending_ = false;
    owned_ = std::move(pending_);
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    const bool ours = XGetSelectionOwner(display_, clipboard_) == window_;
    if (!ours) owned_.clear();
    pending_reply_.set_value(ours);
  }

  // SelectionClear means another program took the selection. owned_ is emptied, so later requests
  // are refused.
  void handle(const XEvent& event) {
    if (event.type == xfixes_base_ + XFixesSelectionNotify) {
      sequence_.fetch_add(1, std::memory_order_relaxed);
    } else if (event.type == SelectionClear) {
      std::lock_guard lock(mutex_);
      owned_.clear();
    } else if (event.type == SelectionRequest) {
      answer(event.xselectionrequest);
    }
  }

  // A reply with property None is a refusal. That happens for other selections, when nothing is
  // owned, or for an unknown target. TARGETS lists TARGETS itself plus every owned target name.
  // Any other target is looked up by its atom name and written as 8-bit data of that target's
  // type.
  void answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Old clients leave the property out and mean the target's own name.
    const Atom property = request.property != None ? request.property : request.target;
    {
      std::lock_guard lock(mutex_);
      if (request.selection == clipboard_ && !owned_.empty()) {
        if (request.target == targets_atom_) {
          std::vector<Atom> atoms{targets_atom_};
          for (const auto& [name, bytes] : owned_) atoms.push_back(XInternAtom(display_, name.c_str(), False));
          XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
          reply.property = property;
        } else {
          char* name = XGetAtomName(display_, request.target);
          if (name != nullptr) {
            const auto found = owned_.find(name);
            if (found != owned_.end()) {
              XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(found->second.data()),
                              static_cast<int>(found->second.size()));
              reply.property = property;
            }
            XFree(name);
          }
        }
      }
    }
    // A reply is sent for every request, refusals included, so the requestor is never left
    // waiting.
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  }

  Display* display_;
  int xfixes_base_;
  Window window_ = 0;
  Atom clipboard_ = None;
  Atom targets_atom_ = None;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint32_t> sequence_{0};
  std::mutex mutex_;
  Targets owned_;
  Targets pending_;
  bool has_pending_ = false;
  std::promise<bool> pending_reply_;
  std::thread thread_;
};

}  // namespace

// Returns null when no display opens or XFixes is absent. In the XFixes case the display is closed
// before it is ever adopted.
std::unique_ptr<Clipboard> make_system_clipboard() {
  Display* display = x11_open_display();
  if (display == nullptr) return nullptr;
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(display, &event_base, &error_base)) {
    XCloseDisplay(display);
    return nullptr;
  }
  x11_adopt_display(display);
  return std::make_unique<X11Clipboard>(display, event_base);
}

}  // namespace zivo
