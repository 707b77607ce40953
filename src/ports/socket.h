#pragma once
// TCP on the loopback interface: the listener of the browser host and the client its tests use.
// Blocking calls; at most one thread reads and one writes a stream at a time, and shutdown() may
// be called from any thread to wake both.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace zivo {

class TcpStream {
 public:
  TcpStream() = default;
  TcpStream(TcpStream&& other) noexcept;
  TcpStream& operator=(TcpStream&& other) noexcept;
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;
  ~TcpStream();

  bool is_open() const;
  // Up to `capacity` bytes; 0 when the peer has closed. A timeout is a failure.
  Result<std::size_t> read_some(char* buffer, std::size_t capacity);
  Status write_all(std::string_view data);
  // Applies to every later read; zero waits for ever. From the reading thread.
  Status set_read_timeout(std::chrono::milliseconds timeout);
  // Applies to every later write_all as a whole: a peer that has not taken all of it by then fails
  // it. Zero waits for ever. From the writing thread, before it writes.
  Status set_write_timeout(std::chrono::milliseconds timeout);
  // Ends both directions and wakes a read or write blocked on another thread. The handle stays
  // valid until close(), so a racing call fails instead of touching a reused handle.
  void shutdown();
  void close();

 private:
  friend class TcpListener;
  friend Result<TcpStream> connect_loopback(std::uint16_t port);
  explicit TcpStream(std::intptr_t handle) : handle_(handle) {}

  std::atomic<std::intptr_t> handle_{-1};
  // For platforms whose own read timeout and wake-up cannot be relied on.
  std::atomic<bool> shut_down_{false};
  std::chrono::milliseconds read_timeout_{0};
  std::chrono::milliseconds write_timeout_{0};
};

class TcpListener {
 public:
  TcpListener() = default;
  TcpListener(TcpListener&& other) noexcept;
  TcpListener& operator=(TcpListener&& other) noexcept;
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;
  ~TcpListener();

  // Listens on 127.0.0.1:port, any free port for 0. The failure text is the reason alone
  // ("address in use"), for the caller to put in context.
  static Result<TcpListener> bind_loopback(std::uint16_t port);

  // The bound port.
  std::uint16_t port() const { return port_; }
  // Blocks until a peer connects; fails for good once interrupt() has run.
  Result<TcpStream> accept();
  // Any thread: wakes a blocked accept() and refuses every later one.
  void interrupt();
  void close();

 private:
  explicit TcpListener(std::intptr_t handle, std::uint16_t port) : handle_(handle), port_(port) {}

  std::atomic<std::intptr_t> handle_{-1};
  std::atomic<bool> interrupted_{false};
  std::uint16_t port_ = 0;
};

// A client connection to 127.0.0.1:port.
Result<TcpStream> connect_loopback(std::uint16_t port);

inline TcpStream::TcpStream(TcpStream&& other) noexcept
    : handle_(other.handle_.exchange(-1)),
      shut_down_(other.shut_down_.load()),
      read_timeout_(other.read_timeout_),
      write_timeout_(other.write_timeout_) {}

inline TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_.exchange(-1);
    shut_down_ = other.shut_down_.load();
    read_timeout_ = other.read_timeout_;
    write_timeout_ = other.write_timeout_;
  }
  return *this;
}

inline TcpStream::~TcpStream() { close(); }

inline bool TcpStream::is_open() const { return handle_ != -1; }

inline TcpListener::TcpListener(TcpListener&& other) noexcept
    : handle_(other.handle_.exchange(-1)), interrupted_(other.interrupted_.load()), port_(other.port_) {}

inline TcpListener& TcpListener::operator=(TcpListener&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_.exchange(-1);
    interrupted_ = other.interrupted_.load();
    port_ = other.port_;
  }
  return *this;
}

inline TcpListener::~TcpListener() { close(); }

}  // namespace zivo
