// The checks every request to the workbench passes before it is served,
// each a pure function of the request (or of one value taken from it), so
// that a test can show each one refusing without a socket.
//
// A local server that reads and writes the files of a folder is within
// reach of every web page its user visits (a page can send requests to
// 127.0.0.1, and a name of the page's own can be made to resolve there),
// and of every other user of the machine. So:
//   - the Host must be the address the server listens on, or localhost,
//     with its port (a name rebound to 127.0.0.1 is refused);
//   - every request but the token link must carry the token, in a header
//     or in the cookie the token link sets;
//   - a request that can change something (anything but GET and HEAD) is
//     refused when the browser says it comes from another site, or, when
//     the browser says nothing of that, when its Origin is not this
//     server (the rules of cross-origin protection used by Go's standard
//     library);
//   - a file name must be one name in the served folder;
//   - a body is capped before it is buffered, and so are the realisations
//     one request may ask for.
// A refusal carries the status to answer with and a sentence for the page.
#ifndef KESTRUNE_SERVER_REQUEST_CHECKS_H_
#define KESTRUNE_SERVER_REQUEST_CHECKS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/http_message.h"

namespace kestrune::server {

struct Refusal {
  int status = 400;
  std::string text;
};

// Which protections are on. The program has them all on and offers no way
// to turn one off; only the server's own tests build a server with one off,
// to show that each case they refuse would pass without it.
struct Protections {
  bool host = true;
  bool cross_origin = true;
  bool token = true;
  bool names = true;
  bool body_cap = true;
  bool realisations_cap = true;
};

// Where the server listens, as the system writes the address.
struct ListenAddress {
  std::string address;  // "127.0.0.1", "::1", "0.0.0.0"
  int port = 0;
  bool ipv6 = false;
  bool wildcard = false;  // every address of the machine

  // The host of a URL that reaches the server: "127.0.0.1:8080",
  // "[::1]:8080" (a wildcard address gives the loopback one).
  std::string UrlHost() const;
};

// GET, HEAD and POST are served; anything else is 405.
std::optional<Refusal> CheckMethod(const HttpRequest& request);

// The Host must name the listening address or localhost, with the port
// (which may be left out only for port 80). When the server listens on
// every address, any address written as numbers passes too (a rebound name
// never is one). No Host, or two, is 400; any other is 421.
std::optional<Refusal> CheckHost(const HttpRequest& request,
                                 const ListenAddress& listen);

// Safe methods pass. Otherwise Sec-Fetch-Site "same-origin" or "none"
// passes and any other value is refused; without it, a request without
// Origin passes (not a browser's, or a browser's own navigation), and one
// whose Origin's host and port are not the Host is refused. 403.
std::optional<Refusal> CheckCrossOrigin(const HttpRequest& request);

// The token, as the header X-Kestrune-Token or as the cookie
// `cookie_name`; 403 without it.
std::optional<Refusal> CheckToken(const HttpRequest& request,
                                  std::string_view token,
                                  std::string_view cookie_name);

// Compares in a time that does not depend on where the two differ.
bool SameToken(std::string_view a, std::string_view b);

// A name of a file directly in the served folder: 1 to 255 bytes, no '/',
// no NUL or other control character, not beginning with '.' (which also
// keeps out "." and "..", the program's temporary files and its link
// file). 400 otherwise.
std::optional<Refusal> CheckName(std::string_view name);

// A body longer than `cap` bytes: 413.
std::optional<Refusal> CheckBodySize(uint64_t bytes, uint64_t cap);

// A POST body must be a form (application/x-www-form-urlencoded, with or
// without a charset): 415 otherwise.
std::optional<Refusal> CheckFormBody(const HttpRequest& request);

// More realisations than `cap` in one request: 422.
std::optional<Refusal> CheckRealisations(int64_t requested, int64_t cap);

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_REQUEST_CHECKS_H_
