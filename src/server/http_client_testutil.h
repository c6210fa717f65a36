// A minimal HTTP/1.1 client for the server's tests: it sends bytes as
// given (so a test can send what no well-behaved client would) to a port
// of 127.0.0.1 and reads one response. Every socket has a time limit, so a
// server that does not answer fails the test instead of stalling it.
#ifndef KESTRUNE_SERVER_HTTP_CLIENT_TESTUTIL_H_
#define KESTRUNE_SERVER_HTTP_CLIENT_TESTUTIL_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::server::testing {

struct Reply {
  int status = 0;  // 0: no response came (the connection closed first)
  std::vector<std::pair<std::string, std::string>> headers;  // lower case
  std::string body;

  // The value of header `name` (lower case), or "" when absent.
  std::string Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key == name) return value;
    }
    return "";
  }
  int HeaderCount(std::string_view name) const {
    int count = 0;
    for (const auto& header : headers) count += header.first == name ? 1 : 0;
    return count;
  }
};

// A connection to 127.0.0.1:`port`, or -1.
inline int Connect(int port, int seconds = 20) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval limit{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) !=
      0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends all of `bytes`; false once the peer has closed or reset.
inline bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads one response from `fd`: up to its declared length, or to the end
// of the connection.
inline Reply ReadReply(int fd) {
  std::string data;
  char buffer[65536];
  size_t header_end = std::string::npos;
  size_t wanted = std::string::npos;
  for (;;) {
    if (header_end != std::string::npos && wanted != std::string::npos &&
        data.size() >= header_end + 4 + wanted) {
      break;
    }
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
    if (header_end == std::string::npos) {
      header_end = data.find("\r\n\r\n");
      if (header_end != std::string::npos) {
        std::string head = data.substr(0, header_end);
        for (char& c : head) {
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        size_t at = head.find("\r\ncontent-length:");
        if (at != std::string::npos) {
          wanted = std::stoul(head.substr(at + 17));
        }
      }
    }
  }
  Reply reply;
  if (header_end == std::string::npos || data.rfind("HTTP/1.", 0) != 0) {
    return reply;
  }
  std::string_view head(data.data(), header_end);
  reply.status = std::stoi(std::string(head.substr(9, 3)));
  size_t line = head.find("\r\n");
  while (line != std::string_view::npos) {
    size_t next = head.find("\r\n", line + 2);
    std::string_view field = head.substr(
        line + 2, next == std::string_view::npos ? std::string_view::npos
                                                 : next - line - 2);
    size_t colon = field.find(':');
    if (colon != std::string_view::npos) {
      std::string name(field.substr(0, colon));
      for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      std::string_view value = field.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      reply.headers.emplace_back(std::move(name), std::string(value));
    }
    line = next;
  }
  reply.body = data.substr(header_end + 4);
  if (wanted != std::string::npos && reply.body.size() > wanted) {
    reply.body.resize(wanted);
  }
  return reply;
}

// Sends `request` as it stands and reads the response.
inline Reply Exchange(int port, std::string_view request) {
  int fd = Connect(port);
  if (fd < 0) return {};
  SendAll(fd, request);
  Reply reply = ReadReply(fd);
  ::close(fd);
  return reply;
}

// A request with the usual header fields: Host 127.0.0.1:PORT, the
// `extra` fields (each "Name: value"), a body with its length when there
// is one, and Connection: close.
inline std::string Request(std::string_view method, std::string_view target,
                           int port, const std::vector<std::string>& extra = {},
                           std::string_view body = {}, bool with_host = true) {
  std::string request =
      std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
  if (with_host) request += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (const std::string& field : extra) request += field + "\r\n";
  if (method == "POST") {
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  request += "Connection: close\r\n\r\n";
  request += body;
  return request;
}

// Sends a body of `prefix` and then 'a's, `total` bytes in all, in chunks
// of 16 KiB after `head` (a request's line and header fields, with
// Transfer-Encoding: chunked, and the blank line), stopping early once
// the server answers or closes; then reads the response. `*sent` gets the
// body's bytes sent.
inline Reply StreamChunked(int port, std::string_view head,
                           std::string_view prefix, uint64_t total,
                           uint64_t* sent) {
  *sent = 0;
  int fd = Connect(port);
  if (fd < 0) return {};
  bool open = SendAll(fd, head);
  std::string piece(16384, 'a');
  piece.replace(0, prefix.size(), prefix);
  const std::string first = "4000\r\n" + piece + "\r\n";
  const std::string chunk = "4000\r\n" + std::string(16384, 'a') + "\r\n";
  while (open && *sent < total) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) > 0) break;  // the server has answered
    open = SendAll(fd, *sent == 0 ? first : chunk);
    if (open) *sent += piece.size();
  }
  if (open && *sent >= total) SendAll(fd, "0\r\n\r\n");
  Reply reply = ReadReply(fd);
  ::close(fd);
  return reply;
}

}  // namespace kestrune::server::testing

#endif  // KESTRUNE_SERVER_HTTP_CLIENT_TESTUTIL_H_
