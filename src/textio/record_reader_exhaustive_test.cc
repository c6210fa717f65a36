// The buffered record discard against the byte-at-a-time one, over every
// short text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "textio/channel.h"
#include "textio/record_reader.h"

namespace kestrune {
namespace {

constexpr int kEor = RecordReader::kEndOfRecord;
constexpr int kEoi = RecordReader::kEndOfInput;
constexpr int kThrown = -100;  // RecordLimitExceeded, in a log of values

// Discards a record the plain way: one value at a time through Next.
void PlainDiscard(RecordReader& reader) {
  for (;;) {
    int c = reader.Next();
    if (c == kEor) return;
    if (c == kEoi) {
      reader.PushBack(c);
      return;
    }
  }
}

// Alternates single values (every other one pushed back) and record
// discards over the whole input, logging what comes out.
template <typename Discard>
std::vector<int> Walk(RecordReader& reader, Discard discard) {
  std::vector<int> log;
  for (int step = 0; step < 64; ++step) {
    try {
      int c = reader.Next();
      log.push_back(c);
      if (c == kEoi) break;
      if (step % 2 == 0) reader.PushBack(c);
    } catch (const RecordLimitExceeded&) {
      log.push_back(kThrown);
    }
    try {
      discard(reader);
      log.push_back(0);
    } catch (const RecordLimitExceeded&) {
      log.push_back(kThrown);
    }
  }
  return log;
}

// The buffered discard against the plain one over every text of up to nine
// bytes drawn from a byte, a carriage return and a line feed, fed in chunks
// of 1, 2 and 3 bytes and at once, with record limits 0 to 3 and the
// default: the same values, the same throws, at the same places.
TEST(RecordReaderTest, DiscardRecordTakesWhatNextWould) {
  const char alphabet[] = {'a', '\r', '\n'};
  std::vector<std::string> texts = {""};
  for (size_t begin = 0, length = 1; length <= 9; ++length) {
    size_t end = texts.size();
    for (size_t i = begin; i < end; ++i) {
      for (char c : alphabet) texts.push_back(texts[i] + c);
    }
    begin = end;
  }
  int compared = 0;
  for (const std::string& text : texts) {
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 16}) {
      for (int64_t limit : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3},
                            RecordReader::kDefaultRecordLimit}) {
        StringSource plain_source(text, chunk), fast_source(text, chunk);
        RecordReader plain(plain_source, limit), fast(fast_source, limit);
        std::vector<int> want = Walk(plain, PlainDiscard);
        std::vector<int> got =
            Walk(fast, [](RecordReader& r) { r.DiscardRecord(); });
        ASSERT_EQ(got, want) << "text of " << text.size() << " bytes, chunk "
                             << chunk << ", limit " << limit;
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 29524 * 4 * 5);
}

}  // namespace
}  // namespace kestrune
