/*
 * Drives ReadList through the Input helper, which owns a StringSource and the RecordReader built
 * on it, so that each test feeds text and reads one statement after another from a single reader.
 * Most tests are tables of cases, each run on a fresh Input under SCOPED_TRACE. Each case checks
 * the outcome, the message, the failing record number or the values stored. The tests cover
 * integers, bit-exact reals, null values, repeat counts, slashes, text fields, line ends, record
 * skips, recovery after a failure and the record length limit.
 */
#include "textio/list_read.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "textio/channel.h"
#include "textio/record_reader.h"

namespace kestrune {
namespace {

using Outcome = ReadResult::Outcome;

// One unit's input, read statement by statement.
class Input {
 public:
  // Members are built in declaration order, so source_ exists before reader_ is given it. The
  // default limit is large enough that only the limit test can meet RecordLimitExceeded.
  explicit Input(std::string text, int64_t limit = 1000000000)
      : source_(std::move(text)), reader_(source_, limit) {}
  // The temporary vector converts to the span ReadList takes and lives until the call returns.
  ReadResult Read(std::vector<ReadItem> items) {
    return ReadList(reader_, items);
  }
  // Starts at -99 so that a read that stores nothing shows up in the caller's comparison.
  // EXPECT_TRUE records a failed read but still returns the value.
  int32_t Integer() {
    int32_t v = -99;
    EXPECT_TRUE(Read({ReadItem::Integer(v)}).ok());
    return v;
  }

 private:
  StringSource source_;
  RecordReader reader_;
};

// Comparing bit patterns tells -0.0 from 0.0 and catches an off-by-one rounding, since an
// EXPECT_EQ on the floats would treat both zeros as equal.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// A failed case expects 0 because v starts at 0 and a failure stores nothing. "-2147483648" fails
// because its magnitude passes the int32 maximum before the sign is applied. "1000." fails because
// the '.' after the digits is no terminator. Empty or blank input skips its record ends as
// whitespace and then meets the end of the input.
TEST(ListReadTest, IntegerValues) {
  struct Case {
    const char* text;
    Outcome outcome;
    int32_t value;  // when read
    const char* message;
  } cases[] = {
      {"\n\n  42\n", Outcome::kOk, 42, ""},
      {"+7", Outcome::kOk, 7, ""},
      {"2147483647", Outcome::kOk, 2147483647, ""},
      {"-2147483647", Outcome::kOk, -2147483647, ""},
      {"-2147483648", Outcome::kBadValue, 0,
       "Integer overflow while reading item 1"},
      {"99999999999", Outcome::kBadValue, 0,
       "Integer overflow while reading item 1"},
      {"12.5", Outcome::kBadValue, 0, "Bad integer for item 1 in list input"},
      {"1e3", Outcome::kBadValue, 0, "Bad integer for item 1 in list input"},
      {"1000.", Outcome::kBadValue, 0, "Bad integer for item 1 in list input"},
      {"abc", Outcome::kBadValue, 0, "Bad integer for item 1 in list input"},
      {"-", Outcome::kBadValue, 0, "Bad integer for item 1 in list input"},
      {"", Outcome::kEndOfInput, 0, "End of file"},
      {"\n  \n", Outcome::kEndOfInput, 0, "End of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Input in(c.text);
    int32_t v = 0;
    ReadResult r = in.Read({ReadItem::Integer(v)});
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(v, c.value);
  }
}

// "16777217" is 2^24 + 1, exactly halfway between two neighbouring floats, so ties-to-even picks
// 2^24. "-.", "." and "+" have no mantissa digits and give a zero of their sign. "1.5-3" takes a
// bare sign as the exponent.
TEST(ListReadTest, RealValuesRoundToNearestFloat) {
  struct Case {
    const char* text;
    uint32_t bits;
  } cases[] = {
      {"55", 0x425C0000},                                        // 55.0
      {"0.1", 0x3DCCCCCD},                                       // nearest
      {"1.5D2", 0x43160000},                                     // 150
      {"1.5d2", 0x43160000},                                     //
      {"1.5E+2", 0x43160000},                                    //
      {"1.5-3", 0x3AC49BA6},                                     // 0.0015
      {"1.5e-3", 0x3AC49BA6},                                    //
      {"-.", 0x80000000},                                        // -0.0
      {".", 0x00000000},                                         //
      {"+", 0x00000000},                                         //
      {"16777217", 0x4B800000},                                  // tie: even
      {"16777219", 0x4B800002},                                  // tie: even
      {"1.000000059604644775390625", 0x3F800000},                // tie: even
      {"1.0000000596046447753906250000000001", 0x3F800001},      // above tie
      {"0.10000000149011611938476562500000000001", 0x3DCCCCCD},  //
      {"3.4028235e38", 0x7F7FFFFF},                              // largest
      {"3.5e38", 0x7F800000},                                    // infinity
      {"-1e39", 0xFF800000},                                     //
      {"1.4e-45", 0x00000001},                                   // subnormal
      {"1e-46", 0x00000000},                                     // zero
      {"inf", 0x7F800000},                                       //
      {"-Infinity", 0xFF800000},                                 //
      {"+INF", 0x7F800000},                                      //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Input in(c.text);
    float v = 7.0f;
    ASSERT_TRUE(in.Read({ReadItem::Real(v)}).ok());
    EXPECT_EQ(Bits(v), c.bits);
  }
  // Only isnan is checked: neither the sign nor the payload of the NaN is compared. The "(0x1f)"
  // payload is read and ignored.
  for (const char* text : {"nan", "NaN", "-nan", "nan(0x1f)"}) {
    Input in(text);
    float v = 7.0f;
    ASSERT_TRUE(in.Read({ReadItem::Real(v)}).ok()) << text;
    EXPECT_TRUE(std::isnan(v)) << text;
  }
}

// v stays 7.0 in every case because Fail throws before Store. "Capacity" fails because 'C' is
// neither 'i' nor 'n' and stops the mantissa loop with no digits. "infinite" passes "inf" and then
// fails at the 'e' where "nity" wants a 'y'.
TEST(ListReadTest, BadRealValues) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"1.5e", "Bad real number in item 1 of list input"},
      {"1.5.2", "Bad real number in item 1 of list input"},
      {"1.5x", "Bad real number in item 1 of list input"},
      {"e5", "Bad real number in item 1 of list input"},
      {"1+", "Bad real number in item 1 of list input"},
      {"Capacity", "Bad real number in item 1 of list input"},
      {"infx", "Bad real number in item 1 of list input"},
      {"ix", "Bad infinity in item 1 of list input"},
      {"infinite", "Bad infinity in item 1 of list input"},
      {"nax", "Bad not-a-number in item 1 of list input"},
      {"none", "Bad not-a-number in item 1 of list input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Input in(c.text);
    float v = 7.0f;
    ReadResult r = in.Read({ReadItem::Real(v)});
    EXPECT_EQ(r.outcome, Outcome::kBadValue);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(v, 7.0f);
  }
}

// The first statement takes 1 through 5 from two records, with commas that have blanks on either
// side or none. The second takes five values from one record and drops 6 and 7 in its closing
// skip. Resetting a[4] shows that the second read stored a fifth value again.
TEST(ListReadTest, ValuesSpreadOverRecordsAndExtraValuesIgnored) {
  Input in("1 2,3 , 4\n5\n1 2 3 4 5 6 7\n8\n");
  float a[5] = {};
  auto items = [&a] {
    return std::vector<ReadItem>{ReadItem::Real(a[0]), ReadItem::Real(a[1]),
                                 ReadItem::Real(a[2]), ReadItem::Real(a[3]),
                                 ReadItem::Real(a[4])};
  };
  ASSERT_TRUE(in.Read(items()).ok());
  EXPECT_EQ(std::vector<float>(a, a + 5), (std::vector<float>{1, 2, 3, 4, 5}));
  a[4] = 0;
  ASSERT_TRUE(in.Read(items()).ok());
  EXPECT_EQ(std::vector<float>(a, a + 5), (std::vector<float>{1, 2, 3, 4, 5}));
  // The next statement starts on the record after the one it stopped in.
  EXPECT_EQ(in.Integer(), 8);
}

// "2*1.5 3" hands the kept 1.5 to the second item. "3*" and "2*" are null repeats that skip items.
// "5*4" has more repeats than items and the extras are unused. "1 2" reaches the end of the input
// on item 3 and keeps what items 1 and 2 stored.
TEST(ListReadTest, NullValuesRepeatCountsAndSlash) {
  struct Case {
    const char* text;
    std::vector<float> want;  // starting values are 10, 20, 30
    const char* message;
  } cases[] = {
      {"5,,7", {5, 20, 7}, ""},
      {",2,3", {10, 2, 3}, ""},
      {"1, /", {1, 20, 30}, ""},
      {"1/", {1, 20, 30}, ""},
      {"/", {10, 20, 30}, ""},
      {"2*1.5 3", {1.5, 1.5, 3}, ""},
      {"3*", {10, 20, 30}, ""},
      {"2*,9", {10, 20, 9}, ""},
      {"1 2*", {1, 20, 30}, ""},
      {"5*4", {4, 4, 4}, ""},
      {"1\n\n2\t3", {1, 2, 3}, ""},
      {"0*1", {10, 20, 30}, "Zero repeat count in item 1 of list input"},
      {"1 200000001*2",
       {1, 20, 30},
       "Repeat count overflow in item 2 of list input"},
      {"1 2", {1, 2, 30}, "End of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Input in(c.text);
    float a = 10, b = 20, d = 30;
    ReadResult r =
        in.Read({ReadItem::Real(a), ReadItem::Real(b), ReadItem::Real(d)});
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ((std::vector<float>{a, b, d}), c.want);
  }
}

// "2*5" is parsed as an INTEGER for item 1 and stored. The repeat then offers that integer Value
// to the REAL item 2, whose kind differs, so f keeps its value.
TEST(ListReadTest, RepeatedValueOfAnotherKindFails) {
  Input in("2*5\n");
  int32_t i = 0;
  float f = 1.0f;
  ReadResult r = in.Read({ReadItem::Integer(i), ReadItem::Real(f)});
  EXPECT_EQ(r.outcome, Outcome::kBadValue);
  EXPECT_EQ(r.message, "Read type INTEGER where REAL was expected for item 2");
  EXPECT_EQ(i, 5);
  EXPECT_EQ(f, 1.0f);
}

// The field starts as 20 '#' characters, so each result shows both cutting and blank padding over
// the whole field. Unquoted text stops at a blank, slash or comma. A doubled quote gives one
// quote, a record end inside quotes adds nothing, and an unclosed quote ends at the end of the
// input.
TEST(ListReadTest, TextValues) {
  struct Case {
    const char* text;
    const char* want;  // in a 20-character field
  } cases[] = {
      {"Project01.dat", "Project01.dat       "},
      {"'My project.dat'", "My project.dat      "},
      {"My project.dat", "My                  "},
      {"'It''s'", "It's                "},
      {"\"say \"\"hi\"\"\"", "say \"hi\"            "},
      {"\"a/b,c d\"", "a/b,c d             "},
      {"dir/file.dat", "dir                 "},
      {"a,b", "a                   "},
      {"12", "12                  "},
      {"it's", "it's                "},
      {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst"},
      {"'split\nname'", "splitname           "},
      {"'unclosed", "unclosed            "},
      {"''", "                    "},
      {"2*x", "x                   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Input in(c.text);
    std::string field(20, '#');
    ASSERT_TRUE(in.Read({ReadItem::Text(field)}).ok());
    EXPECT_EQ(field, c.want);
  }
}

// For " , x" the blank is skipped and the comma then makes item 1 null, since the first item takes
// no separator. "3*" is a null repeat.
TEST(ListReadTest, NullTextLeavesTheField) {
  for (const char* text : {",", "/", " , x", "3*"}) {
    Input in(text);
    std::string field = "kept                ";
    ASSERT_TRUE(in.Read({ReadItem::Text(field)}).ok()) << text;
    EXPECT_EQ(field, "kept                ") << text;
  }
}

// '\r' counts as whitespace, so "\r\n" ends and the blank "\r\n" record are skipped. The
// unterminated "7" is still a record, and the read after it meets the end of the input.
TEST(ListReadTest, LineEndsCrLfAndLastLineWithoutLineFeed) {
  Input crlf("5\r\n\r\n6 \r\n7");
  EXPECT_EQ(crlf.Integer(), 5);
  EXPECT_EQ(crlf.Integer(), 6);
  EXPECT_EQ(crlf.Integer(), 7);
  int32_t v = 0;
  EXPECT_EQ(crlf.Read({ReadItem::Integer(v)}).message, "End of file");

  // A carriage return that does not end a line separates values like a
  // blank.
  Input stray("1\r2\n");
  int32_t a = 0, b = 0;
  ASSERT_TRUE(stray.Read({ReadItem::Integer(a), ReadItem::Integer(b)}).ok());
  // The check passes only with a == 1 and b == 2, so the '\r' must have split the two digits.
  EXPECT_EQ(a * 10 + b, 12);
}

// Each statement without items consumes exactly one record. The fourth finds no record left and
// reports the end of the input.
TEST(ListReadTest, RecordSkip) {
  Input in("label line\n\nlast line");
  EXPECT_TRUE(in.Read({}).ok());
  EXPECT_TRUE(in.Read({}).ok());  // an empty record is a record
  EXPECT_TRUE(in.Read({}).ok());  // the last line needs no line feed
  ReadResult r = in.Read({});
  EXPECT_EQ(r.outcome, Outcome::kEndOfInput);
  EXPECT_EQ(r.message, "End of file");
}

// "abc" fails, and ReadList's discard drops " 7" from the same record. The next read gets 3 and
// its own closing skip drops "extra words", leaving 42.
TEST(ListReadTest, FailureDiscardsTheRestOfTheRecord) {
  Input in("abc 7\n 3 extra words\n42\n");
  int32_t v = 1;
  EXPECT_EQ(in.Read({ReadItem::Integer(v)}).outcome, Outcome::kBadValue);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(in.Integer(), 3);
  EXPECT_EQ(in.Integer(), 42);
}

// A value that fails on the end of its record (a lone sign, an exponent
// letter without digits, the first letters of "inf" or "nan", a repeat count
// in front of such a value) leaves that end to the statement's closing skip:
// the next statement reads the next record, whatever ends the line, and at
// the end of the input it meets the end of the input.
TEST(ListReadTest, FailureAtTheEndOfTheRecordKeepsTheNextRecord) {
  // Each record is run with "\n", "\r\n" and no line end at all. A following "7" record is added
  // only when there is a line end, so the no-line-end form ends the input right after the record.
  struct Case {
    const char* kinds;  // one letter an item: i integer, r real, t text
    const char* record;
    const char* message;
  } cases[] = {
      {"i", "-", "Bad integer for item 1 in list input"},
      {"i", "+", "Bad integer for item 1 in list input"},
      {"i", "  -", "Bad integer for item 1 in list input"},
      {"i", "1*-", "Bad integer for item 1 in list input"},
      {"ii", "3*+", "Bad integer for item 1 in list input"},
      {"ii", "5,-", "Bad integer for item 2 in list input"},
      {"i", "'", "Bad integer for item 1 in list input"},
      {"r", "1.5e", "Bad real number in item 1 of list input"},
      {"r", "1.5D", "Bad real number in item 1 of list input"},
      {"r", "1.5e+", "Bad real number in item 1 of list input"},
      {"r", "-2d-", "Bad real number in item 1 of list input"},
      {"r", "2+", "Bad real number in item 1 of list input"},
      {"r", "2*1e", "Bad real number in item 1 of list input"},
      {"r", "\"", "Bad real number in item 1 of list input"},
      {"r", "i", "Bad infinity in item 1 of list input"},
      {"r", "-in", "Bad infinity in item 1 of list input"},
      {"r", "infi", "Bad infinity in item 1 of list input"},
      {"r", "INFINIT", "Bad infinity in item 1 of list input"},
      {"r", "n", "Bad not-a-number in item 1 of list input"},
      {"r", "+Na", "Bad not-a-number in item 1 of list input"},
      {"r", "nan(", "Bad real number in item 1 of list input"},
      {"r", "nan(7", "Bad real number in item 1 of list input"},
      {"t", "0*", "Zero repeat count in item 1 of list input"},
      {"t", "200000001*", "Repeat count overflow in item 1 of list input"},
      {"it", "2*5",
       "Read type INTEGER where CHARACTER was expected for item 2"},
      {"ti", "2*x",
       "Read type CHARACTER where INTEGER was expected for item 2"},
      {"ti", "'a b' -", "Bad integer for item 2 in list input"},
      {"tr", "'split\nname' 1e", "Bad real number in item 2 of list input"},
  };
  for (const Case& c : cases) {
    for (const char* line_end : {"\n", "\r\n", ""}) {
      SCOPED_TRACE(std::string(c.record) + " ending in " +
                   (*line_end ? line_end : "end of input"));
      Input in(std::string(c.record) + line_end + (*line_end ? "7\n" : ""));
      int32_t integer = 0;
      float real = 0;
      std::string text(8, ' ');
      std::vector<ReadItem> items;
      // All items of one kind share a single variable, because the cases check only the message
      // and what the next statement reads.
      for (const char* kind = c.kinds; *kind; ++kind) {
        items.push_back(*kind == 'i'   ? ReadItem::Integer(integer)
                        : *kind == 'r' ? ReadItem::Real(real)
                                       : ReadItem::Text(text));
      }
      ReadResult r = in.Read(items);
      EXPECT_EQ(r.outcome, Outcome::kBadValue);
      EXPECT_EQ(r.message, c.message);
      // Reading 7 proves the failed statement left the next record untouched. Without a line end,
      // the next read must meet the end of the input instead.
      int32_t next = 0;
      ReadResult after = in.Read({ReadItem::Integer(next)});
      if (*line_end) {
        EXPECT_TRUE(after.ok());
        EXPECT_EQ(next, 7);
      } else {
        EXPECT_EQ(after.outcome, Outcome::kEndOfInput);
      }
    }
  }
}

// A record longer than the limit is no bad value: the reader's exception
// goes through, for a statement with items and for a record skip alike. A
// record of exactly the limit, line end not counted, is read.
// A failure names the record it happened in, counting the records that
// skips and earlier reads passed (a project file error names its record).
TEST(ListReadTest, FailureNamesItsRecord) {
  // Record numbers count from 1 and include the records passed by skips. In the first case the
  // values span records 4 and 5, and "x" fails in record 5. In the last case the input ends after
  // two skips, and the failure names record 3.
  struct Case {
    const char* text;
    int skips;  // records skipped before the read of four reals
    int64_t record;
  } cases[] = {
      {"title\r\n\r\nlabel\n1 2\n3 x\n", 3, 5},  // values over two records
      {"1 2 3 x\n", 0, 1},
      {"a\nb\n1 2 3 1.5e\n", 2, 3},  // an exponent letter at the end
      {"a\nb\n", 2, 3},              // the input ends: the record after
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Input input(c.text);
    for (int k = 0; k < c.skips; ++k) EXPECT_TRUE(input.Read({}).ok());
    float a, b, d, e;
    ReadResult result = input.Read({ReadItem::Real(a), ReadItem::Real(b),
                                    ReadItem::Real(d), ReadItem::Real(e)});
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.record, c.record);
  }
}

// With a limit of 10, "1234567890" is read because the line end is not counted, while the 11-digit
// record throws and leaves v unchanged. The two one-line inputs put the over-long part after a
// good value and after a bad one, and RecordLimitExceeded reaches the caller in both. The record
// skips show the same: "label line" is 10 characters and passes, and "label line!" is 11 and
// throws.
TEST(ListReadTest, RecordLongerThanTheLimitIsNoBadValue) {
  Input in("1234567890\r\n12345678901\n", 10);
  EXPECT_EQ(in.Integer(), 1234567890);
  int32_t v = 0;
  EXPECT_THROW(in.Read({ReadItem::Integer(v)}), RecordLimitExceeded);
  EXPECT_EQ(v, 0);

  Input values_then_long_rest("5 abcdefghij\n", 10);
  EXPECT_THROW(values_then_long_rest.Read({ReadItem::Integer(v)}),
               RecordLimitExceeded);
  Input failure_then_long_rest("x abcdefghij\n", 10);
  EXPECT_THROW(failure_then_long_rest.Read({ReadItem::Integer(v)}),
               RecordLimitExceeded);
  Input skipped("label line\nlabel line!\n", 10);
  EXPECT_TRUE(skipped.Read({}).ok());
  EXPECT_THROW(skipped.Read({}), RecordLimitExceeded);
}

}  // namespace
}  // namespace kestrune
