// Fuzz target: the free-format read on arbitrary console input.
//
// The input's first byte gives the statement's item count (low 3 bits) and
// the record limit (high 5 bits: below 16 the normal limit, else a small
// one of 3 to 48 bytes); one byte per item then gives its kind (integer,
// real or text, by the byte modulo 3) and a text field's length. The rest
// is the console input, read by that statement again and again until the
// input is used up or the program ends, three ways:
//   A  the reader itself, which tells each failure's message;
//   B  the read with an error branch (Io::ReadOrFail);
//   C  the read without one (Io::Read).
// Invariants: the three agree statement by statement, on the outcome and
// on every value stored; C ends with the run-time error report of A's first
// failure (exit status 2) at that very statement; a failure leaves the
// failing item and every later one as they were; a text field keeps its
// length; an over-long record, wherever it is, ends B and C with the
// report of that; every statement takes input, so a run ends.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/list_read.h"
#include "textio/program_end.h"
#include "textio/record_reader.h"

namespace kestrune::fuzz {
namespace {

constexpr int kLine = 64;
constexpr char kOverLongMessage[] =
    "Reading more data than the record size (RECL)";

// The statement's items, with sentinel values set before each statement so
// that an item that a failure must leave alone shows if it was touched.
struct Items {
  std::vector<ReadItem::Kind> kinds;
  std::vector<size_t> lengths;  // text field lengths
  std::deque<int32_t> integers;
  std::deque<float> reals;
  std::deque<std::string> texts;
  std::vector<ReadItem> items;

  static constexpr int32_t kIntegerSentinel = 0x5A5A5A5A;
  static constexpr uint32_t kRealSentinel = 0x7FC0BEEF;  // a NaN's bits

  void Build() {
    for (size_t i = 0; i < kinds.size(); ++i) {
      switch (kinds[i]) {
        case ReadItem::Kind::kInteger:
          items.push_back(ReadItem::Integer(integers.emplace_back()));
          break;
        case ReadItem::Kind::kReal:
          items.push_back(ReadItem::Real(reals.emplace_back()));
          break;
        case ReadItem::Kind::kText:
          items.push_back(ReadItem::Text(texts.emplace_back()));
          break;
      }
    }
  }

  void Reset() {
    size_t t = 0;
    for (int32_t& v : integers) v = kIntegerSentinel;
    for (float& v : reals) v = std::bit_cast<float>(kRealSentinel);
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] == ReadItem::Kind::kText) {
        texts[t++].assign(lengths[i], '\x01');
      }
    }
  }

  // The stored values as bytes, item by item (reals by their bits).
  std::vector<std::string> Values() const {
    std::vector<std::string> values;
    for (const ReadItem& item : items) {
      switch (item.kind()) {
        case ReadItem::Kind::kInteger:
          values.emplace_back(reinterpret_cast<const char*>(&item.integer()),
                              sizeof(int32_t));
          break;
        case ReadItem::Kind::kReal:
          values.emplace_back(reinterpret_cast<const char*>(&item.real()),
                              sizeof(float));
          break;
        case ReadItem::Kind::kText:
          values.push_back(item.text());
          break;
      }
    }
    return values;
  }

  // True if item `i` (0-based) still holds its sentinel.
  bool Untouched(size_t i) const {
    const ReadItem& item = items[i];
    switch (item.kind()) {
      case ReadItem::Kind::kInteger:
        return item.integer() == kIntegerSentinel;
      case ReadItem::Kind::kReal:
        return std::bit_cast<uint32_t>(item.real()) == kRealSentinel;
      case ReadItem::Kind::kText:
        return item.text() == std::string(lengths[i], '\x01');
    }
    return false;
  }
};

// One statement's result in any of the three ways.
struct Step {
  enum class End { kOk, kBadValue, kEndOfInput, kOverLong } end;
  std::vector<std::string> values;
  bool operator==(const Step&) const = default;
};

Step::End EndOf(ReadResult::Outcome outcome) {
  switch (outcome) {
    case ReadResult::Outcome::kOk:
      return Step::End::kOk;
    case ReadResult::Outcome::kBadValue:
      return Step::End::kBadValue;
    case ReadResult::Outcome::kEndOfInput:
      return Step::End::kEndOfInput;
  }
  return Step::End::kOverLong;
}

// The item number in a failure message (its only decimal number).
int ItemNumber(const std::string& message) {
  size_t digits = message.find_first_of("0123456789");
  if (digits == std::string::npos) return 0;
  return std::atoi(message.c_str() + digits);
}

}  // namespace
}  // namespace kestrune::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrune;
  using namespace kestrune::fuzz;
  if (size < 1) return 0;
  const size_t count = data[0] & 7;
  const int limit_choice = data[0] >> 3;
  const int64_t limit = limit_choice < 16 ? RecordReader::kDefaultRecordLimit
                                          : (limit_choice - 15) * 3;
  if (size < 1 + count) return 0;
  Items items;
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = data[1 + i];
    items.kinds.push_back(static_cast<ReadItem::Kind>(b % 3));
    items.lengths.push_back(1 + (b / 3) % 32);
  }
  items.Build();
  const std::string input(reinterpret_cast<const char*>(data) + 1 + count,
                          size - 1 - count);
  // Every statement takes at least one byte or ends the input.
  const size_t max_statements = input.size() + 2;
  size_t longest = 0;
  for (size_t begin = 0; begin <= input.size();) {
    size_t end = input.find('\n', begin);
    if (end == std::string::npos) end = input.size();
    size_t length = end - begin;
    if (end < input.size() && length > 0 && input[end - 1] == '\r') --length;
    longest = std::max(longest, length);
    begin = end + 1;
  }
  const bool over_long = longest > static_cast<size_t>(limit);

  // A: the reader itself.
  std::vector<Step> a;
  std::string first_failure;
  {
    StringSource source(input);
    RecordReader reader(source, limit);
    for (;;) {
      FUZZ_CHECK(a.size() < max_statements);
      items.Reset();
      Step step;
      try {
        ReadResult r = ReadList(reader, items.items);
        step.end = EndOf(r.outcome);
        FUZZ_CHECK(r.ok() == r.message.empty());
        if (!r.ok() && first_failure.empty()) first_failure = r.message;
        if (r.outcome == ReadResult::Outcome::kBadValue) {
          int number = ItemNumber(r.message);
          FUZZ_CHECK(number >= 1 && static_cast<size_t>(number) <= count);
          for (size_t i = number - 1; i < count; ++i) {
            FUZZ_CHECK(items.Untouched(i));
          }
        }
        if (r.outcome == ReadResult::Outcome::kEndOfInput) {
          FUZZ_CHECK(r.message == "End of file");
        }
      } catch (const RecordLimitExceeded&) {
        step.end = Step::End::kOverLong;
        if (first_failure.empty()) first_failure = kOverLongMessage;
      }
      for (size_t i = 0, t = 0; i < count; ++i) {
        if (items.kinds[i] == ReadItem::Kind::kText) {
          FUZZ_CHECK(items.texts[t++].size() == items.lengths[i]);
        }
      }
      step.values = items.Values();
      a.push_back(step);
      if (step.end == Step::End::kEndOfInput ||
          step.end == Step::End::kOverLong) {
        break;
      }
    }
  }
  // The reader meets every record, so an over-long one ends its run.
  FUZZ_CHECK(over_long == (a.back().end == Step::End::kOverLong));

  // B: with an error branch, through the record layer.
  {
    StringSource in(input);
    StringSink out, err;
    Io io(in, out, err, false);
    io.set_record_limit(limit);
    bool ended = false;
    for (size_t s = 0; !ended; ++s) {
      FUZZ_CHECK(s < a.size());
      items.Reset();
      try {
        ReadResult::Outcome outcome =
            io.ReadOrFail(kConsoleInUnit, kLine, items.items);
        FUZZ_CHECK((Step{EndOf(outcome), items.Values()}) == a[s]);
        ended = outcome == ReadResult::Outcome::kEndOfInput;
      } catch (const ProgramEnd& end) {
        FUZZ_CHECK(a[s].end == Step::End::kOverLong);
        FUZZ_CHECK(items.Values() == a[s].values);
        FUZZ_CHECK(io.Finish(end) == 2);
        ended = true;
        FUZZ_CHECK(err.data() ==
                   "At line 64 of file Kestrune (Unit 5)\n"
                   "No trace of the calling statements is available.\n"
                   "Run-time error: " +
                       std::string(kOverLongMessage) + "\n");
      }
    }
  }

  // C: without an error branch: it ends at the first failure of A.
  {
    StringSource in(input);
    StringSink out, err;
    Io io(in, out, err, false);
    io.set_record_limit(limit);
    for (size_t s = 0;; ++s) {
      FUZZ_CHECK(s < a.size());
      items.Reset();
      try {
        io.Read(kConsoleInUnit, kLine, items.items);
        FUZZ_CHECK(a[s].end == Step::End::kOk);
        FUZZ_CHECK(items.Values() == a[s].values);
      } catch (const ProgramEnd& end) {
        FUZZ_CHECK(a[s].end != Step::End::kOk);
        FUZZ_CHECK(items.Values() == a[s].values);
        FUZZ_CHECK(io.Finish(end) == 2);
        FUZZ_CHECK(err.data() ==
                   "At line 64 of file Kestrune (Unit 5)\n"
                   "No trace of the calling statements is available.\n"
                   "Run-time error: " +
                       first_failure + "\n");
        FUZZ_CHECK(out.data().empty());
        break;
      }
    }
  }
  return 0;
}
