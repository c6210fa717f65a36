// Input records of one unit, handed out byte by byte.
//
// A record ends at a line feed; one carriage return directly before it goes
// with it. The reader returns each byte of the current record, then
// kEndOfRecord; after the last record it returns kEndOfInput, and a last line
// without a line feed is followed by kEndOfInput in place of kEndOfRecord.
// Once the input has ended it stays ended.
#ifndef KESTRUNE_TEXTIO_RECORD_READER_H_
#define KESTRUNE_TEXTIO_RECORD_READER_H_

#include <cstdint>
#include <vector>

#include "textio/channel.h"

namespace kestrune {

// Thrown by RecordReader::Next when a record grows beyond the record limit;
// the statement that was reading turns it into its error report.
struct RecordLimitExceeded {};

class RecordReader {
 public:
  static constexpr int kEndOfRecord = -1;
  static constexpr int kEndOfInput = -2;
  static constexpr int64_t kDefaultRecordLimit = 1000000000;

  explicit RecordReader(ByteSource& source,
                        int64_t record_limit = kDefaultRecordLimit)
      : source_(source), record_limit_(record_limit) {}

  // The next byte of the current record (0..255) or one of the two marks.
  // Throws RecordLimitExceeded when the record passes the limit.
  int Next();

  // Makes `c` (a byte or a mark returned by Next) the next value of Next.
  // Any number of values may be pushed back; they come out last in, first
  // out.
  void PushBack(int c) { pushed_.push_back(c); }

  // Reads up to and including the end of the current record (or to the end
  // of the input), exactly as a loop of Next would, throws included, but
  // without handing out the buffered bytes one at a time.
  void DiscardRecord();

  // True when the next value of Next is kEndOfInput.
  bool AtEndOfInput();

  // The number (from 1) of the record the next value of Next belongs to.
  int64_t RecordNumber() const;
  // From now on a record may hold at most `limit` bytes.
  void set_record_limit(int64_t limit) { record_limit_ = limit; }

 private:
  // Next raw byte, or -1 at the end of the input.
  int RawNext();
  // The raw byte RawNext would return, without taking it.
  int RawPeek();

  ByteSource& source_;
  int64_t record_limit_;
  int64_t record_length_ = 0;
  int64_t records_ended_ = 0;  // end-of-record marks taken from the input
  std::vector<int> pushed_;
  char buffer_[65536];
  size_t begin_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_RECORD_READER_H_
