/*
 * Implements the request checks; each returns a Refusal (status and sentence), or nothing when the
 * request passes. The Host check splits the header with SplitHost and compares it to the
 * ListenAddress. For a wildcard listener it also accepts any literal address, recognised by
 * inet_pton. The cross-origin check trusts Sec-Fetch-Site first and falls back to comparing Origin
 * with Host. The token check accepts a matching header or any matching cookie, compared with
 * SameToken.
 */
#include "server/request_checks.h"

#include <arpa/inet.h>

#include <cctype>

namespace kestrune::server {
namespace {

// Each byte goes through unsigned char so that bytes above 0x7F never reach std::tolower as
// negative values.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

// A Host value split into its host and port ("" when it has none);
// nothing when it is malformed.
struct HostPort {
  std::string host;  // an IPv6 address without its brackets
  std::string port;
  bool bracketed = false;
};

// Examples: "[::1]:8080" gives host "::1", port "8080", bracketed. "[::1]" gives an empty port.
// "[::1]x" and "[a" are malformed. An unbracketed value splits at its first colon, so "::1:8080"
// gives an empty host and is refused. So are "" and ":8080".
std::optional<HostPort> SplitHost(std::string_view value) {
  HostPort split;
  if (!value.empty() && value.front() == '[') {
    size_t close = value.find(']');
    if (close == std::string_view::npos) return {};
    // For "[]", close is 1, so the host is empty and is refused at the end.
    split.host = std::string(value.substr(1, close - 1));
    split.bracketed = true;
    value.remove_prefix(close + 1);
    if (!value.empty()) {
      if (value.front() != ':') return {};
      split.port = std::string(value.substr(1));
    }
  } else {
    size_t colon = value.find(':');
    // substr with npos takes the rest, so a value with no colon is all host with an empty port.
    split.host = std::string(value.substr(0, colon));
    if (colon != std::string_view::npos) {
      split.port = std::string(value.substr(colon + 1));
    }
  }
  if (split.host.empty()) return {};
  return split;
}

// inet_pton returns 1 only for a well-formed numeric address, so no name can pass. The 16-byte
// buffer is large enough for an IPv6 address. Bracketed hosts are parsed as IPv6, all others as
// IPv4.
bool IsNumericAddress(const HostPort& hp) {
  unsigned char buffer[16];
  if (hp.bracketed) return ::inet_pton(AF_INET6, hp.host.c_str(), buffer) == 1;
  return ::inet_pton(AF_INET, hp.host.c_str(), buffer) == 1;
}

}  // namespace

std::string ListenAddress::UrlHost() const {
  std::string host = address;
  if (wildcard) host = ipv6 ? "::1" : "127.0.0.1";
  if (ipv6) host = "[" + host + "]";
  return host + ":" + std::to_string(port);
}

std::optional<Refusal> CheckMethod(const HttpRequest& request) {
  if (request.method == "GET" || request.method == "HEAD" ||
      request.method == "POST") {
    return {};
  }
  return Refusal{405, "This server answers GET, HEAD and POST only."};
}

std::optional<Refusal> CheckHost(const HttpRequest& request,
                                 const ListenAddress& listen) {
  // As the tests show, Header yields nothing both when Host is missing and when it is repeated, so
  // both are 400.
  std::optional<std::string_view> value = request.Header("host");
  if (!value) {
    return Refusal{400, "A request needs exactly one Host header."};
  }
  Refusal foreign{421,
                  "This server answers only to the address it listens on, "
                  "or to localhost, with its port."};
  std::optional<HostPort> hp = SplitHost(*value);
  if (!hp) return foreign;
  const std::string port = std::to_string(listen.port);
  // Ports are compared as text, so "08080" is not "8080". Leaving the port out matches only a
  // listener on 80.
  if (hp->port != port && !(hp->port.empty() && listen.port == 80)) {
    return foreign;
  }
  // Host names are case-insensitive, so "LocalHost" passes. "localhost." and "[localhost]" do not
  // match.
  std::string host = Lower(hp->host);
  if (!hp->bracketed && host == "localhost") return {};
  // The exact listening address passes only when written in the same form: brackets for IPv6, none
  // for IPv4.
  if (hp->bracketed == listen.ipv6 && host == listen.address &&
      !listen.wildcard) {
    return {};
  }
  // A name rebound to the loopback is still a name, not numbers, so it fails here.
  if (listen.wildcard && IsNumericAddress(*hp)) return {};
  return foreign;
}

std::optional<Refusal> CheckCrossOrigin(const HttpRequest& request) {
  if (request.IsSafe()) return {};
  Refusal cross{403,
                "This request comes from another site's page and could "
                "change files here: it is refused."};
  // Repeated headers are refused before either is read, so a second copy can never override the
  // first.
  if (request.HeaderCount("sec-fetch-site") > 1 ||
      request.HeaderCount("origin") > 1) {
    return cross;
  }
  if (std::optional<std::string_view> site = request.Header("sec-fetch-site")) {
    // "none" is the user's own navigation. Any other value, including "same-site" (another port on
    // the same host), is refused.
    if (*site == "same-origin" || *site == "none") return {};
    return cross;
  }
  std::optional<std::string_view> origin = request.Header("origin");
  // No Origin: not a browser page's request, or a browser's own navigation.
  if (!origin) return {};
  // scheme "://" host [":" port], nothing after it.
  size_t scheme_end = origin->find("://");
  // An opaque origin "null" has no "://" and is refused, as is a scheme-less "://x".
  if (scheme_end == std::string_view::npos || scheme_end == 0) return cross;
  std::string_view host_port = origin->substr(scheme_end + 3);
  // A path, query, fragment or user info means this is not a bare origin.
  if (host_port.find_first_of("/?#@") != std::string_view::npos) return cross;
  std::optional<std::string_view> host = request.Header("host");
  if (!host || host_port.empty() || host_port != *host) return cross;
  return {};
}

bool SameToken(std::string_view a, std::string_view b) {
  // A token's length is no secret; its bytes are.
  if (a.size() != b.size() || a.empty()) return false;
  // The XOR of every byte pair is ORed together, so the loop always runs the full length, wherever
  // the bytes differ. An empty pair is never a match, so an empty token admits nothing.
  unsigned char differ = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return differ == 0;
}

std::optional<Refusal> CheckToken(const HttpRequest& request,
                                  std::string_view token,
                                  std::string_view cookie_name) {
  // A header that does not match falls through to the cookies rather than refusing at once.
  if (std::optional<std::string_view> header =
          request.Header("x-kestrune-token")) {
    if (SameToken(*header, token)) return {};
  }
  // Every Cookie header is scanned, since a request may carry several; any one holding the right
  // token passes.
  for (const auto& [name, value] : request.headers) {
    if (name != "cookie") continue;
    std::optional<std::string> cookie = CookieValue(value, cookie_name);
    if (cookie && SameToken(*cookie, token)) return {};
  }
  return Refusal{403,
                 "This request does not carry the workbench's token. Open "
                 "the link that kestrune serve printed (it is also in its "
                 "link file): it lets this browser in."};
}

std::optional<Refusal> CheckName(std::string_view name) {
  if (name.empty()) return Refusal{400, "A file name is needed."};
  if (name.size() > 255) {
    return Refusal{400, "A file name has at most 255 bytes."};
  }
  if (name.find('/') != std::string_view::npos) {
    return Refusal{400,
                   "A file name holds no '/': only the files of the served "
                   "folder itself are reached."};
  }
  // front() is read only after the empty name was refused above.
  if (name.front() == '.') {
    return Refusal{400,
                   "A file name does not begin with '.': hidden files, '.' "
                   "and '..' are not reached."};
  }
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass, so UTF-8 names are allowed. NUL counts as a control character.
    if (u < 0x20 || u == 0x7F) {
      return Refusal{400, "A file name holds no control character."};
    }
  }
  return {};
}

// The cap is inclusive: exactly `cap` bytes pass.
std::optional<Refusal> CheckBodySize(uint64_t bytes, uint64_t cap) {
  if (bytes <= cap) return {};
  return Refusal{413, "A request's body has at most " + std::to_string(cap) +
                          " bytes here."};
}

std::optional<Refusal> CheckFormBody(const HttpRequest& request) {
  std::optional<std::string_view> type = request.Header("content-type");
  if (type) {
    std::string lower = Lower(*type);
    std::string_view essence = lower;
    // The media type is the part before any parameter, lowercased, with trailing spaces trimmed.
    // For example, "Application/X-WWW-Form-Urlencoded ; charset=utf-8" becomes
    // "application/x-www-form-urlencoded". Leading spaces are not trimmed.
    essence = essence.substr(0, essence.find(';'));
    while (!essence.empty() && essence.back() == ' ') essence.remove_suffix(1);
    if (essence == "application/x-www-form-urlencoded") return {};
  }
  return Refusal{415,
                 "A request's body is a form "
                 "(application/x-www-form-urlencoded)."};
}

// The cap is inclusive, and the refusal names the requested count.
std::optional<Refusal> CheckRealisations(int64_t requested, int64_t cap) {
  if (requested <= cap) return {};
  return Refusal{422, "This asks for " + std::to_string(requested) +
                          " realisations; the workbench runs at most " +
                          std::to_string(cap) +
                          " in one request (kestrune serve "
                          "--max-realisations)."};
}

}  // namespace kestrune::server
