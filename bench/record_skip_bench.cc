// The record skip on long records: the buffered DiscardRecord against the
// plain loop of Next it stands for. Each iteration skips four records of
// 1 MiB (blanks, the last one ended by carriage return and line feed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "textio/channel.h"
#include "textio/record_reader.h"

namespace kestrune {
namespace {

const std::string& LongRecords() {
  static const std::string text = [] {
    std::string record(size_t{1} << 20, ' ');
    return record + "\n" + record + "\n" + record + "\n" + record + "\r\n";
  }();
  return text;
}

// Hands out LongRecords() without copying it.
class LongSource : public ByteSource {
 public:
  long Read(char* buffer, size_t n) override {
    const std::string& text = LongRecords();
    n = std::min(n, text.size() - pos_);
    std::memcpy(buffer, text.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  size_t pos_ = 0;
};

void PlainSkip(RecordReader& reader) {
  for (;;) {
    int c = reader.Next();
    if (c == RecordReader::kEndOfRecord) return;
    if (c == RecordReader::kEndOfInput) {
      reader.PushBack(c);
      return;
    }
  }
}

void BM_SkipPlain(benchmark::State& state) {
  for (auto _ : state) {
    LongSource source;
    RecordReader reader(source);
    for (int i = 0; i < 4; ++i) PlainSkip(reader);
    benchmark::DoNotOptimize(reader.AtEndOfInput());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(LongRecords().size()));
}
BENCHMARK(BM_SkipPlain);

void BM_SkipBuffered(benchmark::State& state) {
  for (auto _ : state) {
    LongSource source;
    RecordReader reader(source);
    for (int i = 0; i < 4; ++i) reader.DiscardRecord();
    benchmark::DoNotOptimize(reader.AtEndOfInput());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(LongRecords().size()));
}
BENCHMARK(BM_SkipBuffered);

}  // namespace
}  // namespace kestrune
