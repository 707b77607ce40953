#pragma once
// A tiny HTTP/1.1 client over a real loopback socket, for tests of the browser host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/browser/http.h"
#include "ports/socket.h"

namespace zivo::test {

struct HttpReply {
  int status = 0;
  HttpHeaders headers;
  std::string body;
  std::optional<std::string_view> header(std::string_view name) const { return find_header(headers, name); }
};

class Client {
 public:
  // A broken host fails the test after `patience` instead of hanging it.
  explicit Client(std::uint16_t port, std::chrono::milliseconds patience = std::chrono::seconds(5)) {
    auto connected = connect_loopback(port);
    EXPECT_TRUE(connected) << (connected ? "" : connected.error());
    if (connected) stream_ = std::move(connected.value());
    (void)stream_.set_read_timeout(patience);
  }

  void send(std::string_view raw) { ASSERT_TRUE(stream_.write_all(raw)); }

  // Reads the status line and headers only.
  HttpReply read_head() {
    HttpReply reply;
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill()) return reply;
    }
    const std::string head = buffer_.substr(0, end);
    buffer_.erase(0, end + 4);
    reply.status = std::stoi(head.substr(9, 3));
    std::size_t line = head.find("\r\n");
    while (line != std::string::npos) {
      const std::size_t next = head.find("\r\n", line + 2);
      const std::string field = head.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
      const auto colon = field.find(':');
      reply.headers.emplace_back(field.substr(0, colon), field.substr(colon + 2));
      line = next;
    }
    return reply;
  }

  HttpReply read_reply() {
    HttpReply reply = read_head();
    const std::size_t length = std::stoul(std::string(reply.header("Content-Length").value_or("0")));
    while (buffer_.size() < length) {
      if (!fill()) break;
    }
    reply.body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    return reply;
  }

  // Everything up to and including `marker`; what arrived when the stream ended or timed out.
  std::string read_until(std::string_view marker) {
    std::size_t found;
    while ((found = buffer_.find(marker)) == std::string::npos) {
      if (!fill()) return std::exchange(buffer_, {});
    }
    std::string out = buffer_.substr(0, found + marker.size());
    buffer_.erase(0, found + marker.size());
    return out;
  }

  // True when the server closed the connection (rather than the read timing out).
  bool closed_by_server() {
    char byte;
    auto got = stream_.read_some(&byte, 1);
    return got && got.value() == 0;
  }

 private:
  bool fill() {
    char chunk[4096];
    auto got = stream_.read_some(chunk, sizeof chunk);
    if (!got || got.value() == 0) return false;
    buffer_.append(chunk, got.value());
    return true;
  }

  TcpStream stream_;
  std::string buffer_;
};

}  // namespace zivo::test
