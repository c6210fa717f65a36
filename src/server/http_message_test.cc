/*
 * Checks how ParseTarget splits and refuses targets, CookieValue's exact-name and duplicate rules,
 * the once-only rule of HttpRequest::Header, and that the security header fields name no other
 * origin.
 */
#include "server/http_message.h"

#include <gtest/gtest.h>

namespace kestrune::server {
namespace {

TEST(ParseTarget, SplitsPathAndQuery) {
  std::optional<Target> t = ParseTarget("/project?file=a%20b.dat&view=text");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->path, "/project");
  EXPECT_EQ(t->query.One("file"), "a b.dat");
  EXPECT_EQ(t->query.One("view"), "text");
  // A bare "/" is a valid path with no query, and "/?" yields an empty list of fields.
  EXPECT_EQ(ParseTarget("/")->path, "/");
  EXPECT_TRUE(ParseTarget("/?")->query.fields().empty());
}

TEST(ParseTarget, RefusesWhatIsNotAPlainPath) {
  for (const char* target : {"", "project", "*", "http://evil.example/",
                             "/a%2Fb", "/a b", "/x?%zz", "/a#b", "/\x7f"}) {
    // Each target breaks a different rule: empty, no leading slash, absolute form, an escape,
    // space, '#' or DEL in the path, and a query that does not decode.
    EXPECT_FALSE(ParseTarget(target).has_value()) << target;
  }
}

TEST(CookieValue, FindsTheCookieOfThisPort) {
  struct Case {
    const char* header;
    std::optional<std::string> value;
  } cases[] = {
      {"kestrune-8080=abc", "abc"},
      {"other=1; kestrune-8080=abc; more=2", "abc"},
      {"kestrune-8080=\"abc\"", "abc"},
      {"kestrune-80800=abc", std::nullopt},
      {"kestrune-808=abc", std::nullopt},
      {"kestrune-8080=a; kestrune-8080=b", std::nullopt},
      {"", std::nullopt},
  };
  // The cases cover a cookie among others, a quoted value, names that differ only by an extra or a
  // missing digit, a duplicate and an empty header.
  for (const Case& c : cases) {
    EXPECT_EQ(CookieValue(c.header, "kestrune-8080"), c.value) << c.header;
  }
}

TEST(HttpRequest, AHeaderSentTwiceHasNoValue) {
  HttpRequest r;
  r.headers = {{"host", "a"}, {"origin", "x"}, {"origin", "y"}};
  EXPECT_EQ(r.Header("host"), "a");
  // Two origin fields count as absent for Header but still show in HeaderCount; a field never sent
  // is absent as well.
  EXPECT_FALSE(r.Header("origin").has_value());
  EXPECT_EQ(r.HeaderCount("origin"), 2);
  EXPECT_FALSE(r.Header("cookie").has_value());
}

TEST(SecurityHeaders, NoOtherOriginNoFramingNoSharing) {
  std::string csp;
  for (const auto& [name, value] : SecurityHeaders()) {
    EXPECT_NE(name, "Access-Control-Allow-Origin");
    if (name == "Content-Security-Policy") csp = value;
  }
  // The policy must deny by default and forbid framing, while forms may still post back to this
  // server.
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
  EXPECT_NE(csp.find("form-action 'self'"), std::string::npos);
  // Nothing but this server may be named as a source.
  EXPECT_EQ(csp.find("http"), std::string::npos);
  EXPECT_EQ(csp.find('*'), std::string::npos);
}

}  // namespace
}  // namespace kestrune::server
