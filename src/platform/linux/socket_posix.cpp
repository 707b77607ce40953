#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ports/socket.h"

namespace zivo {
namespace {

std::string error_text(int error) {
  switch (error) {
    case EADDRINUSE:
      return "address in use";
    case EACCES:
      return "permission denied";
    case EAGAIN:
      return "timed out";
    default:
      return std::strerror(error);
  }
}

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Small request and response pieces must not wait for the peer's delayed acknowledgement.
void set_no_delay(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

Result<std::size_t> TcpStream::read_some(char* buffer, std::size_t capacity) {
  const int fd = static_cast<int>(handle_.load());
  if (fd < 0) return fail("socket closed");
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, capacity, 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    return fail(error_text(errno == EWOULDBLOCK ? EAGAIN : errno));
  }
}

Status TcpStream::write_all(std::string_view data) {
  const int fd = static_cast<int>(handle_.load());
  if (fd < 0) return fail("socket closed");
  const auto deadline = std::chrono::steady_clock::now() + write_timeout_;
  while (!data.empty()) {
    if (write_timeout_.count() > 0) {
      // SO_SNDTIMEO bounds one send; what is left of the whole write's time is given to each.
      const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return fail(error_text(EAGAIN));
      const timeval value{static_cast<time_t>(left.count() / 1'000'000),
                          static_cast<suseconds_t>(left.count() % 1'000'000)};
      if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) != 0) return fail(error_text(errno));
    }
    // MSG_NOSIGNAL: a peer that has gone must not raise SIGPIPE in the whole process.
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return fail(error_text(errno == EWOULDBLOCK ? EAGAIN : errno));
    }
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return ok_status();
}

Status TcpStream::set_read_timeout(std::chrono::milliseconds timeout) {
  const int fd = static_cast<int>(handle_.load());
  if (fd < 0) return fail("socket closed");
  timeval value{};
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) != 0) return fail(error_text(errno));
  read_timeout_ = timeout;
  return ok_status();
}

Status TcpStream::set_write_timeout(std::chrono::milliseconds timeout) {
  if (handle_.load() < 0) return fail("socket closed");
  write_timeout_ = timeout;
  if (timeout.count() == 0) {
    const timeval none{};
    ::setsockopt(static_cast<int>(handle_.load()), SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
  }
  return ok_status();
}

void TcpStream::shutdown() {
  shut_down_ = true;
  const int fd = static_cast<int>(handle_.load());
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void TcpStream::close() {
  const int fd = static_cast<int>(handle_.exchange(-1));
  if (fd >= 0) ::close(fd);
}

Result<TcpListener> TcpListener::bind_loopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(error_text(errno));
  // Lets a restarted host take its port back while old connections sit in TIME_WAIT.
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = loopback_address(port);
  // A long queue: a burst of connections from any local process must not make a page's connect
  // wait for a retransmitted handshake.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(error_text(error));
  }
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(error_text(error));
  }
  return TcpListener(fd, ntohs(address.sin_port));
}

Result<TcpStream> TcpListener::accept() {
  for (;;) {
    const int fd = static_cast<int>(handle_.load());
    if (fd < 0 || interrupted_) return fail("listener closed");
    const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (interrupted_) {
      if (client >= 0) ::close(client);
      return fail("listener closed");
    }
    if (client >= 0) {
      set_no_delay(client);
      return TcpStream(client);
    }
    // A peer that gave up between the handshake and accept() is no reason to stop.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    return fail(error_text(errno));
  }
}

void TcpListener::interrupt() {
  interrupted_ = true;
  // On Linux shutting down a listening socket wakes a thread blocked in accept().
  const int fd = static_cast<int>(handle_.load());
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void TcpListener::close() {
  const int fd = static_cast<int>(handle_.exchange(-1));
  if (fd >= 0) ::close(fd);
}

Result<TcpStream> connect_loopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(error_text(errno));
  sockaddr_in address = loopback_address(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(error_text(error));
  }
  set_no_delay(fd);
  return TcpStream(fd);
}

}  // namespace zivo
