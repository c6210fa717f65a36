/*
 * Checks the codec with tables of inputs and expected results. The tests look at each point where
 * decoding must refuse: bad escapes, the field limit, Base64 that is not canonical, and malformed
 * UTF-8. They also check that encoding and decoding give back every byte value. Each case runs
 * under SCOPED_TRACE or a streamed message, so a failure names its input.
 */
#include "server/form_codec.h"

#include <gtest/gtest.h>

namespace kestrune::server {
namespace {

TEST(DecodeForm, DecodesWhatBrowsersSend) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> fields;
  } cases[] = {
      {"", {}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"v.price.2=0.07&action=save",
       {{"v.price.2", "0.07"}, {"action", "save"}}},
      {"name=Project+01.dat", {{"name", "Project 01.dat"}}},
      {"t=%41%2b%0D%0A%00", {{"t", std::string("A+\r\n\0", 5)}}},
      {"flag", {{"flag", ""}}},
      {"&&a=1&", {{"a", "1"}}},
      {"a==b", {{"a", "=b"}}},
      {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<FormFields> form = DecodeForm(c.text);
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(form->fields(), c.fields);
  }
}

TEST(DecodeForm, RefusesBadEscapesAndTooManyFields) {
  for (const char* text :
       {"a=%", "a=%4", "a=%zz", "a=%G0", "%=1", "a=1&b=%x"}) {
    EXPECT_FALSE(DecodeForm(text).has_value()) << text;
  }
  std::string many;
  // "a&" repeated gives exactly kMaxFormFields fields, since the trailing '&' adds none; adding
  // "b" gives one field too many.
  for (size_t i = 0; i < kMaxFormFields; ++i) many += "a&";
  EXPECT_TRUE(DecodeForm(many).has_value());
  EXPECT_FALSE(DecodeForm(many + "b").has_value());
}

TEST(FormFields, OneValueOnlyWhenNamedOnce) {
  FormFields form = *DecodeForm("a=1&b=2&b=3");
  EXPECT_EQ(form.One("a"), "1");
  EXPECT_FALSE(form.One("b").has_value());
  EXPECT_TRUE(form.Repeated("b"));
  EXPECT_FALSE(form.Repeated("a"));
  EXPECT_FALSE(form.One("c").has_value());
  EXPECT_EQ(form.All("b"), (std::vector<std::string_view>{"2", "3"}));
}

TEST(EncodeForm, EveryByteComesBack) {
  std::string every;
  // All 256 byte values in both name and value, then an empty pair and the bytes the form syntax
  // itself uses.
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  FormFields form;
  form.Add(every, every);
  form.Add("", "");
  form.Add("a b", "+&=%");
  EXPECT_EQ(DecodeForm(EncodeForm(form)), form);
  // The two UTF-8 bytes of the accented letter are escaped one by one.
  EXPECT_EQ(PercentEncode("a b/é"), "a%20b%2F%C3%A9");
}

TEST(Base64, EncodesTheStandardVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes);
  }
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  // Lengths 256 down to 252 leave remainders 1, 0, 2, 1 and 0 when divided by 3, so every kind of
  // tail is tried.
  for (size_t n = 0; n < 5; ++n) {
    std::string bytes = every.substr(n);
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
  }
}

TEST(Base64, RefusesWhatNoBytesEncodeTo) {
  // These cover a wrong length, leftover bits, '=' in a wrong place, bytes that are no digit, and
  // a blank or newline.
  for (const char* text : {"Zg=", "Zg", "Zh==", "Zm9=", "Z===", "====",
                           "Zg==Zg==", "Zm9v=", "@@@@", "Zm 9", "Zm9v\n"}) {
    EXPECT_FALSE(Base64Decode(text).has_value()) << text;
  }
}

TEST(IsUtf8, TellsWellFormedFromNot) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xE2\x88\x92", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},              // cut short
      {"\x80", false},              // a continuation alone
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"a\xFF", false},
  };
  for (const auto& [bytes, good] : cases) {
    EXPECT_EQ(IsUtf8(bytes), good) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace kestrune::server
