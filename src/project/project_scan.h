// A project file held as text and read record by record the way the reader
// reads it, keeping where every value stands: the ground on which a project
// file is checked and changed.
//
// Each value record is read with the free-format read itself, so values and
// failures are the reader's own. Beside it, the bytes of each item's value
// are located (the separators follow the free-format rules), which lets a
// finding show the text it found and lets a change rewrite one value in
// place. Where the reader would stop at the first failure, the scan goes on:
// it blames a value missing at the end of a record on that record, notices
// values that stand one or more records away from their place (a line added
// or dropped above), and reads every later record where it should stand.
#ifndef KESTRUNE_PROJECT_PROJECT_SCAN_H_
#define KESTRUNE_PROJECT_PROJECT_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/quantities.h"
#include "textio/list_read.h"

namespace kestrune {

// The bytes of a project file, split into records (lines). A record ends at
// a line feed, and one carriage return right before it goes with it; a last
// line without a line feed is a record; an empty file has none.
class ProjectText {
 public:
  explicit ProjectText(std::string bytes);

  const std::string& bytes() const { return bytes_; }
  int64_t record_count() const { return static_cast<int64_t>(begins_.size()); }
  // Record `n` (from 1) without its line end.
  std::string_view Record(int64_t n) const;
  // Offset of the first byte of record `n`.
  size_t RecordBegin(int64_t n) const { return begins_[n - 1]; }
  // The record holding the byte at `offset` (the last one past the end).
  int64_t RecordAt(size_t offset) const;

 private:
  std::string bytes_;
  std::vector<size_t> begins_;
};

// Where one item of a read takes its value from.
struct ItemSource {
  enum class Form {
    kToken,     // its own value text
    kRepeated,  // a value given with a repeat count ("3*0.5"); the token
                // is the whole count and value
    kNull,      // a null value: the item keeps 0
    kSlashed,   // after a slash: the item keeps 0
    kMissing,   // the input ends first
  };
  Form form = Form::kMissing;
  size_t begin = 0;  // the token's bytes: [begin, end)
  size_t end = 0;
};

// One value record as the reader reads it from a given record on.
struct RecordRead {
  int record = 0;       // the value record of the table, 1..49
  int64_t first = 0;    // the record of the file the read starts on
  int64_t last = 0;     // the last record it takes
  ReadResult result;    // the reader's outcome; result.record is the
                        // file's record of a failure
  int failed_item = 0;  // from 1: the item whose value failed, or 0
  std::vector<ItemSource> items;
  // The first item taken from a record after `first`, from 1, or 0.
  int continued_item = 0;
  // The offset at which the read stops taking values.
  size_t stop = 0;

  bool ok() const { return result.ok(); }
};

// A finding about a project file: an error (the reader would stop, or the
// run could not use the value) or a notice (a run goes on, but the value is
// most likely not what was meant).
struct Finding {
  enum class Severity { kError, kNotice };
  Severity severity = Severity::kError;
  int64_t record = 0;  // the file's record it is about
  std::string names;   // the quantities it is about ("capfac", "r1, r2")
  std::string text;
};

struct ProjectScan {
  // The values read; a quantity whose record failed keeps 0.
  ProjectValues values{};
  // The reads of the value records that were reached, in table order.
  std::vector<RecordRead> reads;
  // Errors of the layout and of reading, and notices of values continued
  // onto a later record, in the file's record order.
  std::vector<Finding> findings;
  // True when every record was read as the reader would, without a
  // failure (values the run cannot use are not looked at here).
  bool readable = false;
};

ProjectScan ScanProject(const ProjectText& text);

// Reads value record `record` from the file's record `first` on, storing
// the values in `values`.
RecordRead ReadRecordAt(const ProjectText& text, int record, int64_t first,
                        ProjectValues& values);

// Reads `token` alone into `item`, as a record holding only it.
ReadResult ReadToken(std::string_view token, const ReadItem& item);

// True when `token` alone reads as one value of `kind`.
bool ReadsAsValue(std::string_view token, ValueKind kind);

// The text of an item's value ("0,04"), or a description of what stands
// there instead ("the end of the record").
std::string FoundText(const ProjectText& text, const RecordRead& read,
                      int item);

// What an item of `q` must be ("a number in MW", "a whole number from 1 to
// 50").
std::string ExpectedText(const ProjectQuantity& q);

// The quantity that item `item` (from 1) of a value record belongs to.
const ProjectQuantity& QuantityOfItem(int record, int item);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_SCAN_H_
