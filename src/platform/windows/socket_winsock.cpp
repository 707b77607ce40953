#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "ports/socket.h"

namespace zivo {
namespace {

bool winsock_ready() {
  // Started once for the process and never cleaned up: sockets may live until exit.
  static const bool ready = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

std::string error_text(int error) {
  switch (error) {
    case WSAEADDRINUSE:
      return "address in use";
    case WSAEACCES:
      return "permission denied";
    case WSAETIMEDOUT:
      return "timed out";
    case WSAECONNREFUSED:
      return "connection refused";
    case WSAECONNRESET:
      return "connection reset";
    default:
      return "socket error " + std::to_string(error);
  }
}

SOCKET as_socket(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Small request and response pieces must not wait for the peer's delayed acknowledgement.
void set_no_delay(SOCKET socket) {
  BOOL on = TRUE;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

constexpr std::size_t kMaxChunk = static_cast<std::size_t>(std::numeric_limits<int>::max());

// Streams are non-blocking: a blocking send() cannot be bounded in time, and Wine ignores both
// socket time-outs. Each call waits with select() instead.
void set_non_blocking(SOCKET socket) {
  u_long on = 1;
  ::ioctlsocket(socket, FIONBIO, &on);
}

// Waits until the socket can be read (or written), in short slices so that a shutdown() from
// another thread is seen: Wine does not wake select() on a local shutdown. A zero timeout waits
// for ever.
Status wait_ready(SOCKET socket, bool for_write, std::chrono::milliseconds timeout, const std::atomic<bool>& shut_down) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (shut_down) return fail("socket shut down");
    auto slice = std::chrono::milliseconds(200);
    if (timeout.count() > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return fail(error_text(WSAETIMEDOUT));
      slice = std::min(left, slice);
    }
    fd_set ready_set;
    FD_ZERO(&ready_set);
    FD_SET(socket, &ready_set);
    fd_set failed_set;
    FD_ZERO(&failed_set);
    FD_SET(socket, &failed_set);
    timeval wait{static_cast<long>(slice.count() / 1000), static_cast<long>((slice.count() % 1000) * 1000)};
    const int ready = ::select(0, for_write ? nullptr : &ready_set, for_write ? &ready_set : nullptr, &failed_set, &wait);
    if (ready == SOCKET_ERROR) return fail(error_text(::WSAGetLastError()));
    // A failed socket is "ready": the call that follows reports its error.
    if (ready > 0) return ok_status();
  }
}

}  // namespace

Result<std::size_t> TcpStream::read_some(char* buffer, std::size_t capacity) {
  const SOCKET socket = as_socket(handle_.load());
  if (socket == INVALID_SOCKET) return fail("socket closed");
  const auto deadline = std::chrono::steady_clock::now() + read_timeout_;
  for (;;) {
    auto wait = read_timeout_;
    if (wait.count() > 0) {
      wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (wait.count() <= 0) return fail(error_text(WSAETIMEDOUT));
    }
    if (auto readable = wait_ready(socket, false, wait, shut_down_); !readable) return fail(readable.error());
    const int got = ::recv(socket, buffer, static_cast<int>(std::min(capacity, kMaxChunk)), 0);
    if (got != SOCKET_ERROR) return static_cast<std::size_t>(got);
    const int error = ::WSAGetLastError();
    if (error != WSAEWOULDBLOCK) return fail(error_text(error));
  }
}

Status TcpStream::write_all(std::string_view data) {
  const SOCKET socket = as_socket(handle_.load());
  if (socket == INVALID_SOCKET) return fail("socket closed");
  const auto deadline = std::chrono::steady_clock::now() + write_timeout_;
  while (!data.empty()) {
    const int sent = ::send(socket, data.data(), static_cast<int>(std::min(data.size(), kMaxChunk)), 0);
    if (sent != SOCKET_ERROR) {
      data.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    const int error = ::WSAGetLastError();
    if (error != WSAEWOULDBLOCK) return fail(error_text(error));
    auto wait = write_timeout_;
    if (wait.count() > 0) {
      wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (wait.count() <= 0) return fail(error_text(WSAETIMEDOUT));
    }
    if (auto writable = wait_ready(socket, true, wait, shut_down_); !writable) return fail(writable.error());
  }
  return ok_status();
}

Status TcpStream::set_read_timeout(std::chrono::milliseconds timeout) {
  if (as_socket(handle_.load()) == INVALID_SOCKET) return fail("socket closed");
  read_timeout_ = timeout;
  return ok_status();
}

Status TcpStream::set_write_timeout(std::chrono::milliseconds timeout) {
  if (as_socket(handle_.load()) == INVALID_SOCKET) return fail("socket closed");
  write_timeout_ = timeout;
  return ok_status();
}

void TcpStream::shutdown() {
  shut_down_ = true;
  const SOCKET socket = as_socket(handle_.load());
  if (socket == INVALID_SOCKET) return;
  ::shutdown(socket, SD_BOTH);
  // shutdown() alone need not wake a recv() blocked on another thread; cancelling the socket's
  // pending I/O does.
  ::CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

void TcpStream::close() {
  const SOCKET socket = as_socket(handle_.exchange(-1));
  if (socket != INVALID_SOCKET) ::closesocket(socket);
}

Result<TcpListener> TcpListener::bind_loopback(std::uint16_t port) {
  if (!winsock_ready()) return fail("Winsock is not available");
  const SOCKET socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return fail(error_text(::WSAGetLastError()));
  // Without this another program could bind the same port with SO_REUSEADDR and take requests.
  BOOL on = TRUE;
  ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address = loopback_address(port);
  // A long queue: a burst of connections from any local process must not make a page's connect
  // wait for a retransmitted handshake.
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, SOMAXCONN) != 0) {
    const int error = ::WSAGetLastError();
    ::closesocket(socket);
    return fail(error_text(error));
  }
  int length = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const int error = ::WSAGetLastError();
    ::closesocket(socket);
    return fail(error_text(error));
  }
  return TcpListener(static_cast<std::intptr_t>(socket), ntohs(address.sin_port));
}

Result<TcpStream> TcpListener::accept() {
  for (;;) {
    const SOCKET socket = as_socket(handle_.load());
    if (socket == INVALID_SOCKET || interrupted_) return fail("listener closed");
    const SOCKET client = ::accept(socket, nullptr, nullptr);
    if (interrupted_) {
      if (client != INVALID_SOCKET) ::closesocket(client);
      return fail("listener closed");
    }
    if (client != INVALID_SOCKET) {
      set_no_delay(client);
      set_non_blocking(client);
      return TcpStream(static_cast<std::intptr_t>(client));
    }
    // A peer that gave up between the handshake and accept() is no reason to stop.
    const int error = ::WSAGetLastError();
    if (error == WSAECONNRESET || error == WSAEINTR) continue;
    return fail(error_text(error));
  }
}

void TcpListener::interrupt() {
  interrupted_ = true;
  // Winsock has no shutdown for a listening socket; closing it is what wakes accept().
  close();
}

void TcpListener::close() {
  const SOCKET socket = as_socket(handle_.exchange(-1));
  if (socket != INVALID_SOCKET) ::closesocket(socket);
}

Result<TcpStream> connect_loopback(std::uint16_t port) {
  if (!winsock_ready()) return fail("Winsock is not available");
  const SOCKET socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return fail(error_text(::WSAGetLastError()));
  sockaddr_in address = loopback_address(port);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = ::WSAGetLastError();
    ::closesocket(socket);
    return fail(error_text(error));
  }
  set_no_delay(socket);
  set_non_blocking(socket);
  return TcpStream(static_cast<std::intptr_t>(socket));
}

}  // namespace zivo
