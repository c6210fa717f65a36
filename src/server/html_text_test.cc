/*
 * Checks that IdOf keeps plain names, escapes '-' and blanks, never yields '-', and keeps escaped
 * and literal names apart.
 */
#include "server/html_text.h"

#include <gtest/gtest.h>

namespace kestrune::server {
namespace {

TEST(IdOf, DifferentNamesDifferentIdentifiers) {
  EXPECT_EQ(IdOf("wellmw"), "wellmw");
  EXPECT_EQ(IdOf("a-1"), "a.2d1");
  EXPECT_EQ(IdOf("a b"), "a.20b");
  EXPECT_NE(IdOf("a.2d1"), IdOf("a-1"));
  EXPECT_EQ(IdOf("x").find('-'), std::string::npos);
}

}  // namespace
}  // namespace kestrune::server
