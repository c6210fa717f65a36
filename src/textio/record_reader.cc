#include "textio/record_reader.h"

#include <algorithm>
#include <cstring>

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
  // The plain form: take values through Next until the record or the input
  // ends. It stays the form for pushed-back values and for one byte that
  // needs a look into the next buffer; the buffered bytes go the fast way.
  auto plain_step = [this] {
    int c = Next();
    if (c == kEndOfInput) PushBack(c);
    return c == kEndOfRecord || c == kEndOfInput;
  };
  while (!pushed_.empty()) {
    if (plain_step()) return;
  }
  // The fast form does to the buffered bytes exactly what Next would do to
  // them one at a time: every byte before the line feed counts towards the
  // record's length except a carriage return directly before it; the count
  // passing the limit throws after taking the very byte with which Next
  // would throw; the line feed ends the record, resets the count and counts
  // the record as passed. A
  // carriage return last in the buffer is left to the plain form, which
  // looks into the next buffer to see whether a line feed follows it.
  for (;;) {
    if (RawPeek() < 0) {
      PushBack(kEndOfInput);
      return;
    }
    const char* chunk = buffer_ + begin_;
    size_t n = end_ - begin_;
    const char* lf = static_cast<const char*>(std::memchr(chunk, '\n', n));
    size_t bytes = lf != nullptr ? static_cast<size_t>(lf - chunk) : n;
    size_t counted = bytes;
    if (lf != nullptr) {
      if (bytes > 0 && chunk[bytes - 1] == '\r') --counted;
    } else if (chunk[bytes - 1] == '\r') {
      --bytes;
      counted = bytes;
    }
    if (counted > 0 &&
        record_length_ + static_cast<int64_t>(counted) > record_limit_) {
      // Next takes the byte that brings the count past the limit (the
      // next byte, if the count is past it already), then throws.
      int64_t take = std::max<int64_t>(record_limit_ - record_length_, 0) + 1;
      begin_ += static_cast<size_t>(take);
      record_length_ += take;
      throw RecordLimitExceeded{};
    }
    record_length_ += static_cast<int64_t>(counted);
    if (lf != nullptr) {
      begin_ += bytes + 1;
      record_length_ = 0;
      ++records_ended_;
      return;
    }
    begin_ += bytes;
    if (bytes == 0 && plain_step()) return;  // a lone carriage return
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
