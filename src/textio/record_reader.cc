#include "textio/record_reader.h"

namespace kestrune {

int RecordReader::RawPeek() {
  if (begin_ == end_) {
    if (ended_) return -1;
    long got = source_.Read(buffer_, sizeof buffer_);
    // A channel that fails to read is treated as ended input: nothing more
    // can come from it.
    if (got <= 0) {
      ended_ = true;
      return -1;
    }
    begin_ = 0;
    end_ = static_cast<size_t>(got);
  }
  return static_cast<unsigned char>(buffer_[begin_]);
}

int RecordReader::RawNext() {
  int c = RawPeek();
  if (c >= 0) ++begin_;
  return c;
}

int RecordReader::Next() {
  if (!pushed_.empty()) {
    int c = pushed_.back();
    pushed_.pop_back();
    return c;
  }
  int c = RawNext();
  if (c < 0) return kEndOfInput;
  if (c == '\n' || (c == '\r' && RawPeek() == '\n')) {
    if (c == '\r') RawNext();
    record_length_ = 0;
    ++records_ended_;
    return kEndOfRecord;
  }
  if (++record_length_ > record_limit_) throw RecordLimitExceeded{};
  return c;
}

void RecordReader::DiscardRecord() {
  for (;;) {
    int c = Next();
    if (c == kEndOfRecord) return;
    if (c == kEndOfInput) {
      PushBack(c);
      return;
    }
  }
}

int64_t RecordReader::RecordNumber() const {
  // A record end that was taken and pushed back has not been passed.
  int64_t pushed_ends = 0;
  for (int c : pushed_) pushed_ends += c == kEndOfRecord;
  return records_ended_ - pushed_ends + 1;
}

bool RecordReader::AtEndOfInput() {
  int c = Next();
  PushBack(c);
  return c == kEndOfInput;
}

}  // namespace kestrune
