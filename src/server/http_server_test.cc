#include "server/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "server/http_client_testutil.h"

namespace kestrune::server {
namespace {

using testing::Exchange;
using testing::Reply;
using testing::Request;

// A socket listening on a free port of 127.0.0.1.
int ListenOnLoopback(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// A server whose handler answers with the body's length, or throws when
// the target asks it to.
class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fd = ListenOnLoopback(&port_);
    ASSERT_GE(fd, 0);
    HttpServer::Limits limits;
    limits.max_body = 100000;
    limits.max_dropped = 200000;
    std::string error;
    server_ = HttpServer::Start(
        fd, limits,
        [this](const HttpRequest& request) {
          ++handled_;
          if (request.target == "/throw") {
            throw std::runtime_error("the secret cause");
          }
          HttpResponse response;
          response.content_type = "text/plain";
          response.body = request.method + " " + request.target + " " +
                          std::to_string(request.body.size());
          return response;
        },
        [this](const std::string& line) {
          std::lock_guard lock(log_mutex_);
          log_ += line + "\n";
        },
        &error);
    ASSERT_TRUE(server_) << error;
  }

  int port_ = 0;
  std::unique_ptr<HttpServer> server_;
  std::atomic<int> handled_ = 0;
  std::mutex log_mutex_;
  std::string log_;
};

TEST_F(HttpServerTest, HandsTheRequestOverAndAddsTheHeaders) {
  Reply r = Exchange(
      port_, Request("POST", "/a?b=%41", port_, {"Content-Type: x"}, "hello"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "POST /a?b=%41 5");  // the target as sent
  EXPECT_NE(r.Header("content-security-policy").find("frame-ancestors 'none'"),
            std::string::npos);
  EXPECT_EQ(r.Header("x-content-type-options"), "nosniff");
  EXPECT_EQ(r.HeaderCount("access-control-allow-origin"), 0);
}

TEST_F(HttpServerTest, AnExceptionIsNeverShown) {
  Reply r = Exchange(port_, Request("GET", "/throw", port_));
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body.find("secret"), std::string::npos) << r.body;
  EXPECT_NE(r.Header("content-security-policy"), "");
  std::lock_guard lock(log_mutex_);
  EXPECT_NE(log_.find("the secret cause"), std::string::npos);
}

TEST_F(HttpServerTest, ADeclaredLengthOverTheCapIsRefusedUnread) {
  // Only the header fields are sent: the answer cannot wait for a body.
  Reply r = Exchange(port_,
                     "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 100001"
                     "\r\n\r\n");
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(handled_, 0);
  r = Exchange(port_,
               Request("POST", "/x", port_, {}, std::string(100000, 'a')));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "POST /x 100000");
}

TEST_F(HttpServerTest, AChunkedBodyIsCappedToo) {
  const std::string head =
      "POST /x HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n"
      "Connection: close\r\n\r\n";
  uint64_t sent = 0;
  // Under the cap: handed over whole.
  Reply r = testing::StreamChunked(port_, head, "", 98304, &sent);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "POST /x 98304");
  // Over it, by less than the bytes dropped: 413, never handled.
  r = testing::StreamChunked(port_, head, "", 180000, &sent);
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(handled_, 1);
  // Without end: cut off once the dropped bytes pass their bound (what
  // was sent by then is those bytes and what the sockets' buffers took).
  r = testing::StreamChunked(port_, head, "", 64 << 20, &sent);
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(sent, uint64_t{16} << 20);
  EXPECT_EQ(handled_, 1);
  // The server goes on.
  EXPECT_EQ(Exchange(port_, Request("GET", "/", port_)).status, 200);
}

}  // namespace
}  // namespace kestrune::server
