// The free-format read of one statement: typed values taken from one or more
// records, separated by blanks, tabs, line ends, single commas or a slash.
//
// ReadList parses values for the statement's items in order and stores each
// one in the caller's variable as soon as it has been read. A null value
// ("5,,7", a leading comma, "3*" without a value) and every item after a
// slash leave the variable as it was. When the items are satisfied (or at
// once for a statement without items) the rest of the current record is
// discarded, so the next statement starts on a new record.
#ifndef KESTRUNE_TEXTIO_LIST_READ_H_
#define KESTRUNE_TEXTIO_LIST_READ_H_

#include <cstdint>
#include <span>
#include <string>

#include "textio/record_reader.h"

namespace kestrune {

// One item of a read statement, bound to the caller's variable.
class ReadItem {
 public:
  enum class Kind { kInteger, kReal, kText };

  static ReadItem Integer(int32_t& value) {
    return ReadItem(Kind::kInteger, &value);
  }
  static ReadItem Real(float& value) { return ReadItem(Kind::kReal, &value); }
  // A text field: its length (field.size()) is fixed; a value is cut to it
  // or padded with blanks.
  static ReadItem Text(std::string& field) {
    return ReadItem(Kind::kText, &field);
  }

  Kind kind() const { return kind_; }
  int32_t& integer() const { return *static_cast<int32_t*>(target_); }
  float& real() const { return *static_cast<float*>(target_); }
  std::string& text() const { return *static_cast<std::string*>(target_); }

 private:
  ReadItem(Kind kind, void* target) : kind_(kind), target_(target) {}
  Kind kind_;
  void* target_;
};

struct ReadResult {
  enum class Outcome { kOk, kBadValue, kEndOfInput };
  Outcome outcome = Outcome::kOk;
  std::string message;  // the failure's message; empty on success
  int64_t record = 0;   // on a failure: the record (from 1) it happened in

  bool ok() const { return outcome == Outcome::kOk; }
};

// Reads one statement's `items` from `reader`, which must stand at the start
// of a record. On a failure the failing item and all later items keep their
// values, the rest of the current record is discarded, and the result names
// the failure with its item number. A failed item never takes the end of its
// record with it, so the next statement starts on the record after the one
// in which the failure happened. A statement without items reads one
// record; it fails with "End of file" only when no record is left at all.
//
// A record longer than the reader's limit is no bad value: RecordLimitExceeded
// goes through to the caller, which ends the program whether or not the
// statement has an error branch.
ReadResult ReadList(RecordReader& reader, std::span<const ReadItem> items);

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_LIST_READ_H_
