/*
 * Bridges libmicrohttpd to the workbench's HttpRequest and HttpResponse values. Start launches the
 * daemon with the callbacks in Calls. For each request, UriSeen allocates a Pending that holds the
 * raw target. Access, through Serve, fills it from the header fields and the body pieces and
 * finally hands the whole request to the handler, and Completed frees it. Send turns an
 * HttpResponse into a library response that carries the SecurityHeaders fields. Serve enforces the
 * body cap both from Content-Length and while pieces arrive.
 */
#include "server/http_server.h"

#include <microhttpd.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace kestrune::server {

namespace {

// A request while it comes in.
struct Pending {
  // The raw target from UriSeen, moved into request.target on the first Serve call.
  std::string target;
  bool started = false;
  // Set once the body passes max_body; from then on pieces are only counted in dropped, never
  // kept.
  bool over_cap = false;
  uint64_t dropped = 0;
  HttpRequest request;
};

// Called by MHD_get_connection_values once per header field. Names are lowered so that
// Header("content-length") matches however the client spelled the field; a null key or value
// becomes an empty string.
MHD_Result AddHeader(void* cls, MHD_ValueKind, const char* key,
                     const char* value) {
  auto* headers =
      static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
  std::string name = key != nullptr ? key : "";
  for (char& c : name) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  headers->emplace_back(std::move(name), value != nullptr ? value : "");
  return MHD_YES;
}

// The declared length, when the header holds digits only (and not too
// many of them to count).
std::optional<uint64_t> DeclaredLength(std::string_view text) {
  // At most 18 digits keeps n below 10^18, so n * 10 + digit cannot overflow uint64_t; a 19-digit
  // length counts as malformed and gets a 400.
  if (text.empty() || text.size() > 18) return {};
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return {};
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

HttpResponse PlainResponse(int status, std::string text) {
  HttpResponse response;
  response.status = status;
  response.content_type = "text/plain; charset=utf-8";
  response.body = std::move(text);
  return response;
}

// Fields are added in the order Content-Type, SecurityHeaders, then the response's own. If any add
// fails, the response is not queued and MHD_NO is returned.
MHD_Result Send(MHD_Connection* connection, const HttpResponse& response) {
  // MUST_COPY makes the library keep its own copy of the body, so the HttpResponse may go away
  // after this call.
  MHD_Response* r = MHD_create_response_from_buffer(
      response.body.size(), const_cast<char*>(response.body.data()),
      MHD_RESPMEM_MUST_COPY);
  if (r == nullptr) return MHD_NO;
  bool added = MHD_add_response_header(
                   r, "Content-Type", response.content_type.c_str()) == MHD_YES;
  for (const auto& [name, value] : SecurityHeaders()) {
    added = added &&
            MHD_add_response_header(r, name.c_str(), value.c_str()) == MHD_YES;
  }
  for (const auto& [name, value] : response.headers) {
    added = added &&
            MHD_add_response_header(r, name.c_str(), value.c_str()) == MHD_YES;
  }
  MHD_Result queued =
      added ? MHD_queue_response(connection,
                                 static_cast<unsigned>(response.status), r)
            : MHD_NO;
  // The queued response holds its own reference in the library, so dropping ours here does not
  // cancel the sending.
  MHD_destroy_response(r);
  return queued;
}

}  // namespace

struct HttpServer::Calls {
  static void* UriSeen(void*, const char* uri, MHD_Connection*) noexcept {
    try {
      // Runs before Access for each request, and the pointer returned becomes *con_cls there. On
      // allocation failure it returns null, and Serve then allocates one with an empty target.
      auto* pending = new Pending;
      pending->target = uri != nullptr ? uri : "";
      return pending;
    } catch (...) {
      return nullptr;
    }
  }

  static void Completed(void*, MHD_Connection*, void** con_cls,
                        MHD_RequestTerminationCode) noexcept {
    // Runs once per request however it ended, so a Pending is freed even when the request was
    // refused early or cut off.
    delete static_cast<Pending*>(*con_cls);
    *con_cls = nullptr;
  }

  static void Logged(void* cls, const char* format, va_list ap) noexcept {
    try {
      char text[512];
      // A message longer than 511 bytes is cut short by vsnprintf.
      std::vsnprintf(text, sizeof text, format, ap);
      std::string line = text;
      while (!line.empty() && line.back() == '\n') line.pop_back();
      static_cast<HttpServer*>(cls)->log_("http: " + line);
    } catch (...) {
    }
  }

  // One call of the library's access handler: first when the header
  // fields are in, then once a piece of the body, then once more when the
  // request is whole.
  static MHD_Result Serve(HttpServer& server, MHD_Connection* connection,
                          const char* method, const char* upload,
                          size_t* upload_size, void** con_cls) {
    // con_cls persists across all calls for one request; it is null here only when UriSeen could
    // not allocate.
    auto* pending = static_cast<Pending*>(*con_cls);
    if (pending == nullptr) {
      pending = new Pending;
      *con_cls = pending;
    }
    const Limits& limits = server.limits_;
    // The first call only gathers the method, target and header fields; the body, if any, arrives
    // in later calls.
    if (!pending->started) {
      pending->started = true;
      HttpRequest& request = pending->request;
      request.method = method != nullptr ? method : "";
      request.target = std::move(pending->target);
      MHD_get_connection_values(connection, MHD_HEADER_KIND, &AddHeader,
                                &request.headers);
      std::optional<std::string_view> length = request.Header("content-length");
      // Only a body announced with Content-Length is checked up front; a chunked body has no such
      // field and is capped piece by piece below.
      if (limits.cap_body && length) {
        // An empty, non-numeric or over-long Content-Length is answered 400 before any body is
        // read.
        std::optional<uint64_t> declared = DeclaredLength(*length);
        if (!declared) {
          return Send(connection,
                      PlainResponse(400, "The body's length is malformed.\n"));
        }
        if (*declared > limits.max_body) {
          // Answered now: the library then drops the body unread and
          // closes the connection.
          return Send(connection, TooLarge(limits.max_body));
        }
      }
      return MHD_YES;
    }
    if (*upload_size > 0) {
      // Setting *upload_size to zero tells the library that the whole piece was consumed; bytes
      // left there would be offered again.
      const size_t size = *upload_size;
      *upload_size = 0;
      if (pending->over_cap) {
        pending->dropped += size;
        // Example with max_dropped 200000, if each dropped piece is 32768 bytes: after seven
        // pieces the count is 229376, and MHD_NO makes the library close the connection with no
        // answer.
        return pending->dropped > limits.max_dropped ? MHD_NO : MHD_YES;
      }
      std::string& body = pending->request.body;
      // Example with max_body 100000: a body of 98304 and a piece of 4096 reach 102400, so the
      // body is released and the request is marked over the cap.
      if (limits.cap_body && body.size() + size > limits.max_body) {
        pending->over_cap = true;
        pending->dropped = size;
        // Swapping with an empty string frees the buffer, which clear would leave allocated.
        std::string().swap(body);
        return MHD_YES;
      }
      body.append(upload, size);
      return MHD_YES;
    }
    // The final call, with no piece: a body over the cap gets 413, and the handler never sees the
    // request.
    if (pending->over_cap) return Send(connection, TooLarge(limits.max_body));
    return Send(connection, server.handler_(pending->request));
  }

  // Used both for the declared-length refusal and for the chunked over-cap answer, so both give
  // the same text.
  static HttpResponse TooLarge(uint64_t cap) {
    return PlainResponse(413, "A request's body has at most " +
                                  std::to_string(cap) + " bytes here.\n");
  }

  static MHD_Result Access(void* cls, MHD_Connection* connection, const char*,
                           const char* method, const char*, const char* upload,
                           size_t* upload_size, void** con_cls) noexcept {
    auto* server = static_cast<HttpServer*>(cls);
    try {
      // No exception may cross into the C library, so each is caught here, and only its message
      // goes to the log.
      return Serve(*server, connection, method, upload, upload_size, con_cls);
    } catch (const std::exception& e) {
      server->log_(std::string("a request failed: ") + e.what());
    } catch (...) {
      server->log_("a request failed");
    }
    // Nothing of the cause goes to the client.
    return Send(connection, PlainResponse(500, "The server failed.\n"));
  }
};

std::unique_ptr<HttpServer> HttpServer::Start(int listen_fd, Limits limits,
                                              Handler handler, Log log,
                                              std::string* error) {
  // The server is allocated before the daemon starts because self is handed to every callback as
  // cls and must keep its address.
  std::unique_ptr<HttpServer> server(
      new HttpServer(limits, std::move(handler), std::move(log)));
  HttpServer* self = server.get();
  // Port 0 is given because the daemon takes the socket that already listens through
  // MHD_OPTION_LISTEN_SOCKET; STRICT_FOR_CLIENT 1 asks the library to parse client requests
  // strictly.
  self->daemon_ = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION |
          MHD_USE_POLL | MHD_USE_ERROR_LOG,
      // The logger first: the library logs through it from then on.
      0, nullptr, nullptr, &Calls::Access, self, MHD_OPTION_EXTERNAL_LOGGER,
      &Calls::Logged, self, MHD_OPTION_LISTEN_SOCKET, listen_fd,
      MHD_OPTION_URI_LOG_CALLBACK, &Calls::UriSeen, self,
      MHD_OPTION_NOTIFY_COMPLETED, &Calls::Completed, self,
      MHD_OPTION_CONNECTION_LIMIT, limits.max_connections,
      MHD_OPTION_CONNECTION_TIMEOUT, limits.idle_seconds,
      MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
  // The server owns the socket from Start on, so it is closed here even though no server is
  // returned.
  if (self->daemon_ == nullptr) {
    *error = "the HTTP library could not start on the socket";
    ::close(listen_fd);
    return nullptr;
  }
  return server;
}

// Callbacks use this object's members until MHD_stop_daemon returns, so the members must outlive
// that call, which the destructor body ensures.
HttpServer::~HttpServer() { MHD_stop_daemon(daemon_); }

}  // namespace kestrune::server
