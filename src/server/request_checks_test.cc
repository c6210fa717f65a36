/*
 * Table-driven tests that show each request check passing or refusing with its exact status,
 * without a socket. Request builds an HttpRequest from a method and a header list whose names are
 * written in lower case, as the checks look them up. StatusOf reduces a check's result to 0 or the
 * refusal status, so each case is one number.
 */
#include "server/request_checks.h"

#include <gtest/gtest.h>

namespace kestrune::server {
namespace {

// Headers stay in the order given, duplicates included, which the repeated-header cases rely on.
HttpRequest Request(std::string method,
                    std::vector<std::pair<std::string, std::string>> headers) {
  HttpRequest r;
  r.method = std::move(method);
  r.target = "/";
  r.headers = std::move(headers);
  return r;
}

// The status a check refuses with, or 0 when it passes.
int StatusOf(const std::optional<Refusal>& refusal) {
  return refusal ? refusal->status : 0;
}

// Methods are compared case-sensitively, so "get" and the empty method are 405.
TEST(CheckMethod, ServesGetHeadAndPostOnly) {
  for (const char* method : {"GET", "HEAD", "POST"}) {
    EXPECT_EQ(StatusOf(CheckMethod(Request(method, {}))), 0) << method;
  }
  for (const char* method : {"PUT", "DELETE", "OPTIONS", "PATCH", "get", ""}) {
    EXPECT_EQ(StatusOf(CheckMethod(Request(method, {}))), 405) << method;
  }
}

// Four listeners: IPv4 loopback, IPv6 loopback, a wildcard, and port 80, where the port may be
// left out.
TEST(CheckHost, OnlyTheListeningAddressOrLocalhostWithThePort) {
  const ListenAddress v4{"127.0.0.1", 8080, false, false};
  const ListenAddress v6{"::1", 8080, true, false};
  const ListenAddress any{"0.0.0.0", 8080, false, true};
  const ListenAddress web{"127.0.0.1", 80, false, false};
  struct Case {
    const ListenAddress* listen;
    const char* host;
    int status;
  } cases[] = {
      {&v4, "127.0.0.1:8080", 0},
      {&v4, "localhost:8080", 0},
      {&v4, "LocalHost:8080", 0},
      {&v4, "127.0.0.1", 421},       // no port
      {&v4, "127.0.0.1:8081", 421},  // another port
      {&v4, "127.0.0.1:08080", 421},
      {&v4, "attacker.example:8080", 421},  // a name rebound to 127.0.0.1
      {&v4, "localhost.:8080", 421},
      {&v4, "127.0.0.2:8080", 421},
      {&v4, "[::1]:8080", 421},
      {&v4, "[localhost]:8080", 421},
      {&v4, "", 421},
      {&v4, ":8080", 421},
      {&v6, "[::1]:8080", 0},
      {&v6, "localhost:8080", 0},
      {&v6, "::1:8080", 421},
      {&v6, "[::1]", 421},
      {&v6, "127.0.0.1:8080", 421},
      {&any, "192.0.2.7:8080", 0},  // an address in numbers
      {&any, "localhost:8080", 0},
      {&any, "attacker.example:8080", 421},
      {&any, "0.0.0.0:8081", 421},
      {&web, "localhost", 0},  // port 80 may be left out
      {&web, "127.0.0.1:80", 0},
      {&web, "attacker.example", 421},
  };
  // The trace names the Host and the listener, so a failing row is identifiable.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " to " + c.listen->address + ":" +
                 std::to_string(c.listen->port));
    EXPECT_EQ(
        StatusOf(CheckHost(Request("GET", {{"host", c.host}}), *c.listen)),
        c.status);
  }
  // A request with no Host is 400, not 421.
  EXPECT_EQ(StatusOf(CheckHost(Request("GET", {}), v4)), 400);
  // Two identical, valid Host headers are still 400.
  EXPECT_EQ(StatusOf(CheckHost(Request("GET", {{"host", "127.0.0.1:8080"},
                                               {"host", "127.0.0.1:8080"}}),
                               v4)),
            400);
}

// Each row's `what` is printed on failure. Only POST rows reach the site and origin rules.
TEST(CheckCrossOrigin, FollowsTheRulesOfCrossOriginProtection) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const std::pair<std::string, std::string> host{"host", "127.0.0.1:8080"};
  struct Case {
    const char* what;
    const char* method;
    Headers headers;
    int status;
  } cases[] = {
      {"a safe method passes whatever its site",
       "GET",
       {host, {"sec-fetch-site", "cross-site"}, {"origin", "http://a.example"}},
       0},
      {"HEAD too", "HEAD", {host, {"sec-fetch-site", "cross-site"}}, 0},
      {"same origin", "POST", {host, {"sec-fetch-site", "same-origin"}}, 0},
      {"the user's own navigation",
       "POST",
       {host, {"sec-fetch-site", "none"}},
       0},
      {"another site", "POST", {host, {"sec-fetch-site", "cross-site"}}, 403},
      {"another port of the same host is the same site, not the same origin",
       "POST",
       {host, {"sec-fetch-site", "same-site"}},
       403},
      {"an unknown value", "POST", {host, {"sec-fetch-site", "maybe"}}, 403},
      {"the site header wins over a matching origin",
       "POST",
       {host,
        {"sec-fetch-site", "cross-site"},
        {"origin", "http://127.0.0.1:8080"}},
       403},
      {"no browser headers: not a browser's request", "POST", {host}, 0},
      {"an older browser, same origin",
       "POST",
       {host, {"origin", "http://127.0.0.1:8080"}},
       0},
      {"an older browser, another origin",
       "POST",
       {host, {"origin", "http://attacker.example"}},
       403},
      {"an older browser, another port",
       "POST",
       {host, {"origin", "http://127.0.0.1:9090"}},
       403},
      {"an opaque origin", "POST", {host, {"origin", "null"}}, 403},
      {"an origin with a path",
       "POST",
       {host, {"origin", "http://127.0.0.1:8080/x"}},
       403},
      {"an origin with user info",
       "POST",
       {host, {"origin", "http://a@127.0.0.1:8080"}},
       403},
      {"two origins",
       "POST",
       {host,
        {"origin", "http://127.0.0.1:8080"},
        {"origin", "http://attacker.example"}},
       403},
      {"two site headers",
       "POST",
       {host,
        {"sec-fetch-site", "same-origin"},
        {"sec-fetch-site", "cross-site"}},
       403},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusOf(CheckCrossOrigin(Request(c.method, c.headers))),
              c.status)
        << c.what;
  }
}

TEST(CheckToken, TheHeaderOrThisPortsCookie) {
  // `other` differs from the token only in its last byte, so a match must compare the whole
  // length.
  const std::string token(64, 'e');
  const std::string other = std::string(63, 'e') + "f";
  struct Case {
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
  } cases[] = {
      {{{"x-kestrune-token", token}}, 0},
      {{{"cookie", "kestrune-8080=" + token}}, 0},
      {{{"cookie", "a=1"}, {"cookie", "kestrune-8080=" + token}}, 0},
      {{}, 403},
      {{{"x-kestrune-token", other}}, 403},
      {{{"x-kestrune-token", token.substr(1)}}, 403},
      {{{"x-kestrune-token", ""}}, 403},
      {{{"x-kestrune-token", token}, {"x-kestrune-token", token}}, 403},
      {{{"cookie", "kestrune-9090=" + token}}, 403},
      {{{"cookie", "kestrune-8080=" + other}}, 403},
  };
  // Every row uses the cookie name "kestrune-8080", so a cookie for port 9090 carrying the right
  // token is refused, as are a shorter token, an empty one and two token headers.
  for (const Case& c : cases) {
    EXPECT_EQ(StatusOf(CheckToken(Request("POST", c.headers), token,
                                  "kestrune-8080")),
              c.status)
        << testing::PrintToString(c.headers);
  }
  // Two empty strings never count as the same token.
  EXPECT_TRUE(SameToken("abc", "abc"));
  EXPECT_FALSE(SameToken("abc", "abd"));
  EXPECT_FALSE(SameToken("", ""));
}

TEST(CheckName, OneNameInTheFolder) {
  // Accepted: spaces, UTF-8 bytes, "-", an inner "..", a backslash and exactly 255 bytes.
  for (std::string name :
       {std::string("a.dat"), std::string("Project01.dat"),
        std::string("Project 01.dat"), std::string("caf\xC3\xA9.dat"),
        std::string("-"), std::string("a..b"), std::string("a\\b"),
        std::string(255, 'n')}) {
    EXPECT_EQ(StatusOf(CheckName(name)), 0) << name;
  }
  // Refused: empty, "." and "..", any '/', any leading dot, control bytes (std::string("a\0b", 3)
  // keeps its NUL) and 256 bytes.
  for (std::string name :
       {std::string(), std::string("."), std::string(".."),
        std::string("../x.dat"), std::string("/etc/passwd"), std::string("a/b"),
        std::string("a/"), std::string(".hidden"),
        std::string(".kestrune-AbC123"), std::string("a\nb"),
        std::string("a\x7f"), std::string("a\0b", 3), std::string(256, 'n')}) {
    EXPECT_EQ(StatusOf(CheckName(name)), 400) << testing::PrintToString(name);
  }
}

// Both caps are inclusive: 1 MiB passes and one more byte is 413; 1000 of 1000 passes and 1001 is
// 422.
TEST(Caps, BodyAndRealisations) {
  EXPECT_EQ(StatusOf(CheckBodySize(1 << 20, 1 << 20)), 0);
  EXPECT_EQ(StatusOf(CheckBodySize((1 << 20) + 1, 1 << 20)), 413);
  EXPECT_EQ(StatusOf(CheckRealisations(1000, 1000)), 0);
  EXPECT_EQ(StatusOf(CheckRealisations(1001, 1000)), 422);
  EXPECT_NE(CheckRealisations(1001, 1000)->text.find("1001"),
            std::string::npos);
}

// The type is matched case-insensitively, with or without parameters and with a space before ';'.
// Multipart, other types, an empty value and a missing header are all 415.
TEST(CheckFormBody, AFormOnly) {
  for (const char* type :
       {"application/x-www-form-urlencoded",
        "application/x-www-form-urlencoded;charset=UTF-8",
        "Application/X-WWW-Form-Urlencoded ; charset=utf-8"}) {
    EXPECT_EQ(
        StatusOf(CheckFormBody(Request("POST", {{"content-type", type}}))), 0)
        << type;
  }
  for (const char* type : {"multipart/form-data; boundary=x", "text/plain",
                           "application/json", ""}) {
    EXPECT_EQ(
        StatusOf(CheckFormBody(Request("POST", {{"content-type", type}}))), 415)
        << type;
  }
  EXPECT_EQ(StatusOf(CheckFormBody(Request("POST", {}))), 415);
}

}  // namespace
}  // namespace kestrune::server
