// Album art from the web through libcurl, against a small HTTP server on loopback: the body
// within the size limit, and nothing for larger bodies, errors, other schemes or a silent server.
#include "platform/linux/http_fetch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace zivo {
namespace {

using namespace std::chrono_literals;

// Answers each connection by its path; "/silent" gets no answer at all.
class LoopbackServer {
 public:
  // Binds to loopback with port 0 (sin_port is zeroed by the value-initialised address), so the
  // kernel picks a free port; getsockname then reads that port back into port_.
  LoopbackServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The accept thread starts only after port_ is set, so url() is usable as soon as the
    // constructor returns.
    thread_ = std::thread([this] { serve(); });
  }
  // Order matters: stopping_ is set first so a "/silent" handler leaves its sleep loop, and
  // shutdown makes the blocked accept fail so serve returns. The accept thread is joined before
  // the handlers, so handlers_ has stopped growing when it is walked.
  ~LoopbackServer() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
    for (auto& handler : handlers_) handler.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  // One thread per connection; handlers_ is only touched by this thread until the destructor joins
  // it.
  void serve() {
    for (;;) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      handlers_.emplace_back([this, client] { answer(client); });
    }
  }

  void answer(int client) {
    std::string request;
    char buffer[1024];
    // Reads until the blank line that ends the headers, or until the client closes or fails; the
    // body of a request is never needed.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    // Takes the path from a request line such as "GET /cover.png HTTP/1.1": it starts after the
    // four bytes "GET ", and find(' ', 4) gives 14, so 10 characters, "/cover.png", are kept.
    const std::string path = request.substr(4, request.find(' ', 4) - 4);
    std::string reply;
    if (path == "/cover.png") {
      // Content-Length 8 matches the eight signature bytes that form the whole body.
      reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 8\r\nConnection: close\r\n\r\n\x89PNG\r\n\x1a\n";
    } else if (path == "/huge") {  // no length given: the limit must hold while reading
      // 600,000 bytes is well past the 511,999-byte limit the tests pass.
      reply = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(600'000, 'x');
    } else if (path == "/to-file") {
      // A redirect from http to the file scheme; the fetch must not follow it.
      reply = "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (path == "/silent") {
      while (!stopping_) std::this_thread::sleep_for(20ms);
    } else {
      reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
    }
    std::size_t sent = 0;
    // send may write only part of the reply, so it loops on the remainder; MSG_NOSIGNAL turns a
    // closed client into an error instead of SIGPIPE.
    while (sent < reply.size()) {
      const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    close(client);
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<std::thread> handlers_;
};

TEST(HttpBodyFetch, TakesSmallBodiesAndRefusesEverythingElse) {
  LoopbackServer server;
  const HttpBodyFetch fetch = make_curl_body_fetch();
  // The limit every call in these tests uses: the 8-byte cover fits, and the 600,000-byte "/huge"
  // body does not.
  const std::size_t limit = 511'999;
  EXPECT_EQ(fetch(server.url("/cover.png"), limit, 2000ms), std::string("\x89PNG\r\n\x1a\n"));
  EXPECT_EQ(fetch(server.url("/huge"), limit, 2000ms), std::nullopt);
  EXPECT_EQ(fetch(server.url("/missing"), limit, 2000ms), std::nullopt);
  EXPECT_EQ(fetch(server.url("/to-file"), limit, 2000ms), std::nullopt) << "redirects stay on http and https";
  EXPECT_EQ(fetch("file:///etc/passwd", limit, 2000ms), std::nullopt);
  // Port 1 on loopback, where the test expects no listener, so the connection attempt fails.
  EXPECT_EQ(fetch("http://127.0.0.1:1/closed", limit, 2000ms), std::nullopt);
}

TEST(HttpBodyFetch, ASilentServerEndsWithTheTimeOut) {
  LoopbackServer server;
  const HttpBodyFetch fetch = make_curl_body_fetch();
  // Runs the fetch on its own thread with a 500 ms time-out, so the 10 s wait below can tell a
  // request that ended from one that hangs.
  auto answer = std::async(std::launch::async, [&] { return fetch(server.url("/silent"), 511'999, 500ms); });
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready) << "the time-out must end the request";
  EXPECT_EQ(answer.get(), std::nullopt);
}

}  // namespace
}  // namespace zivo
