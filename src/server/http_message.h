// A request and a response of the workbench as plain values, so that
// everything above the HTTP library (the checks, the pages, the routes)
// is a function of values that a test can build without a socket.
//
// A request keeps what the client sent, undecoded: the method, the target
// as it stood on the request line, every header field in the order it
// came (names folded to lower case) and the body. ParseTarget splits the
// target into its path and its query's fields; nothing else decodes it.
#ifndef KESTRUNE_SERVER_HTTP_MESSAGE_H_
#define KESTRUNE_SERVER_HTTP_MESSAGE_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/form_codec.h"

namespace kestrune::server {

struct HttpRequest {
  std::string method;  // "GET", as sent
  std::string target;  // "/project?file=a.dat", as sent
  // Header fields in arrival order, names in lower case.
  NamedValues headers;
  std::string body;

  // The value of the header field `name` (lower case) when it came once;
  // nothing when it is absent or came more than once (see HeaderCount).
  std::optional<std::string_view> Header(std::string_view name) const {
    return OnlyValue(headers, name);
  }
  int HeaderCount(std::string_view name) const {
    return CountOf(headers, name);
  }
  // True for the methods that never change anything here (GET, HEAD).
  bool IsSafe() const { return method == "GET" || method == "HEAD"; }
};

// The target split and decoded: the path must begin with "/" and hold
// no escape (the workbench's paths are plain words); the query, if any,
// is decoded as a form.
struct Target {
  std::string path;
  FormFields query;
};

// Nothing when the target is not a path with an optional query that
// decodes (the caller answers 400).
std::optional<Target> ParseTarget(std::string_view target);

// The value of the cookie `name` in a Cookie header ("a=1; b=2"), or
// nothing. A cookie named twice counts as absent.
std::optional<std::string> CookieValue(std::string_view header,
                                       std::string_view name);

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  // Extra header fields (Location, Set-Cookie, Allow); the HTTP layer adds
  // the ones every response carries (see SecurityHeaders).
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// The header fields every response of the workbench carries: a content
// security policy that allows no request to any other origin and no
// framing, no sniffing of types, no referrer, no caching, and a resource
// and opener policy of the same origin. There is never an
// Access-Control-Allow-Origin.
const std::vector<std::pair<std::string, std::string>>& SecurityHeaders();

// A 303 to `location` (a path of this server).
HttpResponse SeeOther(std::string location);

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_HTTP_MESSAGE_H_
