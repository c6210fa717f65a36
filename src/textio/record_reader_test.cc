/*
 * Checks the values RecordReader hands out on small texts: where records end, how a carriage
 * return goes with a following line feed, and where the record limit throws. The first test reads
 * each text in several chunk sizes.
 */
#include "textio/record_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "textio/channel.h"

namespace kestrune {
namespace {

constexpr int kEor = RecordReader::kEndOfRecord;
constexpr int kEoi = RecordReader::kEndOfInput;
constexpr int kThrown = -100;  // RecordLimitExceeded, in a log of values

// Everything Next hands out, a thrown limit logged as kThrown.
std::vector<int> AllValues(RecordReader& reader) {
  std::vector<int> values;
  for (;;) {
    try {
      values.push_back(reader.Next());
      if (values.back() == kEoi) return values;
    } catch (const RecordLimitExceeded&) {
      // The byte that passed the limit is already taken, so the loop goes on with the byte after
      // it.
      values.push_back(kThrown);
    }
  }
}

TEST(RecordReaderTest, RecordsAndTheirEnds) {
  struct Case {
    const char* text;
    std::vector<int> values;
  } cases[] = {
      {"ab\ncd\n", {'a', 'b', kEor, 'c', 'd', kEor, kEoi}},
      {"ab\r\ncd\r\n", {'a', 'b', kEor, 'c', 'd', kEor, kEoi}},
      {"a\r\r\n", {'a', '\r', kEor, kEoi}},
      {"a\rb", {'a', '\r', 'b', kEoi}},  // a last line without a line feed
      {"\n\n", {kEor, kEor, kEoi}},
      {"", {kEoi}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{1} << 16}) {
      StringSource source(c.text, chunk);
      RecordReader reader(source);
      EXPECT_EQ(AllValues(reader), c.values);
      EXPECT_EQ(reader.Next(), kEoi);  // ended input stays ended
    }
  }
}

// With limit 3, the fourth counted byte throws in place of being returned. In "ab\r\rx\n" the
// first '\r' counts as byte 3, and the second '\r' and the 'x' each throw.
TEST(RecordReaderTest, RecordLimitCountsTheBytesBeforeTheLineEnd) {
  struct Case {
    const char* text;
    std::vector<int> values;
  } cases[] = {
      {"abc\r\nde", {'a', 'b', 'c', kEor, 'd', 'e', kEoi}},
      {"abcd\n", {'a', 'b', 'c', kThrown, kEor, kEoi}},
      {"ab\r\r\n", {'a', 'b', '\r', kEor, kEoi}},
      {"ab\r\rx\n", {'a', 'b', '\r', kThrown, kThrown, kEor, kEoi}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StringSource source(c.text);
    RecordReader reader(source, 3);
    EXPECT_EQ(AllValues(reader), c.values);
  }
}

}  // namespace
}  // namespace kestrune
