// The HTTP layer: libmicrohttpd serving a socket that already listens,
// one thread per connection, each request read whole and handed to a
// handler as an HttpRequest, its HttpResponse sent with the header fields
// every response carries (http_message.h).
//
// Bounds, so that no client can make the server hold much:
//   - connections at most `max_connections`, each closed after
//     `idle_seconds` without traffic; a request's line and header fields
//     live in the library's per-connection memory (32 KiB), and one that
//     does not fit is refused by the library itself;
//   - a body is capped before it is buffered. A declared length above the
//     cap is refused with 413 as soon as the header fields are in, and the
//     body is never read. A chunked body comes in pieces of at most the
//     per-connection memory; once the pieces pass the cap, nothing more is
//     kept: the rest is read and dropped, and the answer is 413, or, past
//     `max_dropped` more bytes, the connection is closed without one, so a
//     body without end holds a thread no longer than its sender sends;
//   - a handler that throws is answered with a plain 500 that tells
//     nothing of the exception, which goes to `log` only.
#ifndef KESTRUNE_SERVER_HTTP_SERVER_H_
#define KESTRUNE_SERVER_HTTP_SERVER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/http_message.h"

struct MHD_Daemon;

namespace kestrune::server {

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  using Log = std::function<void(const std::string&)>;

  struct Limits {
    uint64_t max_body = 1 << 20;
    bool cap_body = true;  // off only in the server's own tests
    uint64_t max_dropped = 1 << 20;
    unsigned max_connections = 64;
    unsigned idle_seconds = 60;
  };

  // Serves `listen_fd` (a listening TCP socket, which the server then
  // owns and closes) with `handler`, on threads of its own, until the
  // server is destroyed. Nothing, with the cause in `error`, when the
  // library cannot start.
  static std::unique_ptr<HttpServer> Start(int listen_fd, Limits limits,
                                           Handler handler, Log log,
                                           std::string* error);
  // Stops accepting connections and waits for the requests under way.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // For the library's callbacks.
  struct Calls;

 private:
  HttpServer(Limits limits, Handler handler, Log log)
      : limits_(limits), handler_(std::move(handler)), log_(std::move(log)) {}

  const Limits limits_;
  const Handler handler_;
  const Log log_;
  MHD_Daemon* daemon_ = nullptr;
};

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_HTTP_SERVER_H_
