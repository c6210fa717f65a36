#include "server/html_text.h"

#include <gtest/gtest.h>

namespace kestrune::server {
namespace {

TEST(Html, NothingBecomesMarkup) {
  EXPECT_EQ(
      Html("<script>alert('x')</script> & \"q\""),
      "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
  EXPECT_EQ(Html("</textarea><b>"), "&lt;/textarea&gt;&lt;b&gt;");
}

TEST(Html, APageAlwaysDecodes) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(Html("caf\xC3\xA9 \xE2\x88\x92"), "caf\xC3\xA9 \xE2\x88\x92");
  EXPECT_EQ(Html("a\xFF"
                 "b"),
            "a" + replacement + "b");
  EXPECT_EQ(Html("\xC3"), replacement);
  EXPECT_EQ(Html("\xED\xA0\x80"), replacement + replacement + replacement);
  EXPECT_EQ(Html(std::string("a\0b\x01\x7f", 5)),
            "a" + replacement + "b" + replacement + replacement);
  EXPECT_EQ(Html("line\r\n\ttab"), "line\r\n\ttab");
}

TEST(IdOf, DifferentNamesDifferentIdentifiers) {
  EXPECT_EQ(IdOf("wellmw"), "wellmw");
  EXPECT_EQ(IdOf("a-1"), "a.2d1");
  EXPECT_EQ(IdOf("a b"), "a.20b");
  EXPECT_NE(IdOf("a.2d1"), IdOf("a-1"));
  EXPECT_EQ(IdOf("x").find('-'), std::string::npos);
}

}  // namespace
}  // namespace kestrune::server
