/*
 * Reads a project file held in memory the way the reader does, and records where each value came
 * from. ScanProject walks the 49 table records while keeping a running file line. A free-text
 * record consumes one line. A value record goes through ReadRecordAt, which runs the free-format
 * read over the bytes from that line to the end of the file and, beside it, LocateItems to find
 * each item's bytes. Failures become Findings worded by FoundText and ExpectedText, and when a
 * first value fails, FindShift probes nearby lines so the scan can go on from where the values
 * stand.
 */
#include "project/project_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "textio/channel.h"
#include "textio/record_reader.h"

namespace kestrune {
namespace {

// Bytes handed out from a view, without a copy.
class ViewSource : public ByteSource {
 public:
  explicit ViewSource(std::string_view bytes) : bytes_(bytes) {}
  long Read(char* buffer, size_t n) override {
    // Hands out at most what is left of the view; once the view is used up, each call returns 0.
    n = std::min(n, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsTerminator(char c) { return IsBlank(c) || c == ',' || c == '/'; }

// The free-format read of `bytes` from `begin` into `items`.
ReadResult ReadFrom(std::string_view bytes, size_t begin,
                    std::span<const ReadItem> items) {
  // The source runs to the end of `bytes`, not of one record, so a read can go on to later lines
  // as the reader's does. Record numbers in the result count the record at `begin` as 1.
  ViewSource source(bytes.substr(begin));
  auto reader = std::make_unique<RecordReader>(source);
  try {
    return ReadList(*reader, items);
  } catch (const RecordLimitExceeded&) {
    return {ReadResult::Outcome::kBadValue,
            "Reading more data than the record size (RECL)",
            reader->RecordNumber()};
  }
}

// Where the items of one read take their values from, following the
// separators of the free-format read: blanks and line ends, one comma, a
// slash that ends the read, "r*" repeat counts, and null values. Returns
// the offset at which the read stops.
size_t LocateItems(std::string_view bytes, size_t pos,
                   std::vector<ItemSource>& items) {
  using Form = ItemSource::Form;
  auto skip_blanks = [&] {
    while (pos < bytes.size() && IsBlank(bytes[pos])) ++pos;
  };
  int64_t repeats = 0;
  ItemSource repeated;
  for (size_t i = 0; i < items.size(); ++i) {
    if (repeats > 0) {
      --repeats;
      items[i] = repeated;
      continue;
    }
    skip_blanks();
    // Only between items does one comma act as a separator. A comma before the first item is taken
    // as a null by the case below, and item 2 then consumes it: ",5 6" gives null, 5, 6.
    if (i > 0 && pos < bytes.size() && bytes[pos] == ',') {
      ++pos;
      skip_blanks();
    } else if (i > 0 && pos < bytes.size() && bytes[pos] == '/') {
      ++pos;
      for (; i < items.size(); ++i) items[i] = {Form::kSlashed, pos, pos};
      break;
    }
    if (pos == bytes.size()) {
      for (; i < items.size(); ++i) items[i] = {Form::kMissing, pos, pos};
      break;
    }
    // A comma or slash right after a separator is a null value. pos stays on it so that the next
    // item takes it as its separator: in "55,,48", item 2 is null at the second comma and item 3
    // reads 48.
    if (bytes[pos] == ',' || bytes[pos] == '/') {
      items[i] = {Form::kNull, pos, pos};
      continue;
    }
    size_t end = pos;
    while (end < bytes.size() && !IsTerminator(bytes[end])) ++end;
    items[i] = {Form::kToken, pos, end};
    size_t digits = pos;
    while (digits < end && bytes[digits] >= '0' && bytes[digits] <= '9') {
      ++digits;
    }
    // Digits followed by '*' make a repeat count. The token, such as "3*0.5", keeps its whole text
    // for every item it covers.
    if (digits > pos && digits < end && bytes[digits] == '*') {
      // A repeat count: its value (or null) goes to the next items too.
      int64_t count = 0;
      // Accumulation stops once the count passes 200000000, which keeps it far inside int64_t
      // while still covering any record's items.
      for (size_t k = pos; k < digits && count <= 200000000; ++k) {
        count = count * 10 + (bytes[k] - '0');
      }
      // A '*' with nothing after it, as in "2*", makes every covered item null: "2*,7" gives null,
      // null, 7.
      repeated = {digits + 1 == end ? Form::kNull : Form::kRepeated, pos, end};
      items[i] = repeated;
      repeats = std::max<int64_t>(count - 1, 0);
    }
    pos = end;
  }
  return pos;
}

// Items are bound in table order, one for each integer quantity and ValueCount items for each real
// one, to fields of `values`. ReadList therefore writes straight into them, in the order
// QuantityOfItem walks.
std::vector<ReadItem> BindItems(int record, ProjectValues& values) {
  std::vector<ReadItem> items;
  for (const ProjectQuantity& q : QuantitiesOnRecord(record)) {
    QuantityValue& v = values[QuantityIndex(q)];
    if (q.kind() == ValueKind::kInteger) {
      items.push_back(ReadItem::Integer(v.integer));
    } else {
      for (int k = 0; k < ValueCount(q); ++k) {
        items.push_back(ReadItem::Real(v.reals[k]));
      }
    }
  }
  return items;
}

}  // namespace

ReadResult ReadToken(std::string_view token, const ReadItem& item) {
  return ReadFrom(token, 0, std::span<const ReadItem>(&item, 1));
}

bool ReadsAsValue(std::string_view token, ValueKind kind) {
  float real = 0;
  int32_t integer = 0;
  return ReadToken(token, kind == ValueKind::kInteger
                              ? ReadItem::Integer(integer)
                              : ReadItem::Real(real))
      .ok();
}

ProjectText::ProjectText(std::string bytes) : bytes_(std::move(bytes)) {
  if (bytes_.empty()) return;
  begins_.push_back(0);
  // The last byte is never tested, so a final line feed closes the last record instead of opening
  // an empty one: "x\n" has one record and "x\ny" has two.
  for (size_t i = 0; i + 1 < bytes_.size(); ++i) {
    if (bytes_[i] == '\n') begins_.push_back(i + 1);
  }
}

std::string_view ProjectText::Record(int64_t n) const {
  size_t begin = RecordBegin(n);
  size_t end = n < record_count() ? RecordBegin(n + 1) : bytes_.size();
  std::string_view record(bytes_.data() + begin, end - begin);
  // Only a record that ends in a line feed loses a carriage return, so a last line "c\r" without a
  // line feed keeps it.
  if (!record.empty() && record.back() == '\n') {
    record.remove_suffix(1);
    if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
  }
  return record;
}

int64_t ProjectText::RecordAt(size_t offset) const {
  // The count of record starts at or before `offset` is the record's number. Offsets past the end
  // fall in the last record, and an empty file gives 1. For example, starts {0, 3, 5, 6} and
  // offset 8 give 4.
  auto after = std::upper_bound(begins_.begin(), begins_.end(), offset);
  return std::max<int64_t>(after - begins_.begin(), 1);
}

const ProjectQuantity& QuantityOfItem(int record, int item) {
  std::span<const ProjectQuantity> on = QuantitiesOnRecord(record);
  for (const ProjectQuantity& q : on) {
    // The first quantity whose items end after `item` owns it; an item past all of them is charged
    // to the last quantity.
    if (item < q.item + ValueCount(q)) return q;
  }
  return on.back();
}

RecordRead ReadRecordAt(const ProjectText& text, int record, int64_t first,
                        ProjectValues& values) {
  RecordRead read;
  read.record = record;
  read.first = first;
  std::vector<ReadItem> items = BindItems(record, values);
  size_t begin = text.RecordBegin(first);
  read.result = ReadFrom(text.bytes(), begin, items);
  // The reader counts the record at `first` as 1. Shifting the number makes it the file's record:
  // a failure on the second line read from file record 2 is reported as record 3.
  if (read.result.record > 0) read.result.record += first - 1;

  read.items.resize(items.size());
  read.stop = LocateItems(text.bytes(), begin, read.items);
  read.last = text.RecordAt(read.stop);
  for (size_t i = 0; i < read.items.size(); ++i) {
    const ItemSource& s = read.items[i];
    // An item counts as continued when the input ran out before it, or when its bytes lie on a
    // later record. Slashed items take no bytes and never count.
    bool later = s.form == ItemSource::Form::kMissing ||
                 (s.form != ItemSource::Form::kSlashed &&
                  text.RecordAt(s.begin) > first);
    if (later) {
      read.continued_item = static_cast<int>(i) + 1;
      break;
    }
  }
  if (!read.ok()) {
    // On failure, `last` is at least the reader's failing record but never more than the file has.
    // For "4 6\n" read for three values, the scan stops at offset 4, which is record 1, and the
    // clamp keeps 1.
    read.last = std::min(std::max(read.last, read.result.record),
                         std::max<int64_t>(text.record_count(), 1));
    for (size_t i = 0; i < read.items.size(); ++i) {
      const ItemSource& s = read.items[i];
      ValueKind kind = QuantityOfItem(record, static_cast<int>(i) + 1).kind();
      // A missing item, or a token that does not read alone as its quantity's kind, is blamed;
      // null and slashed items never are. "0*6" also fails when read alone, so it makes item 1 the
      // failed one.
      bool fails =
          s.form == ItemSource::Form::kMissing ||
          ((s.form == ItemSource::Form::kToken ||
            s.form == ItemSource::Form::kRepeated) &&
           !ReadsAsValue(
               std::string_view(text.bytes()).substr(s.begin, s.end - s.begin),
               kind));
      if (fails) {
        read.failed_item = static_cast<int>(i) + 1;
        break;
      }
    }
  }
  return read;
}

std::string FoundText(const ProjectText& text, const RecordRead& read,
                      int item) {
  const ItemSource& s = read.items[item - 1];
  switch (s.form) {
    case ItemSource::Form::kMissing:
      return "the end of the file";
    case ItemSource::Form::kNull:
      // A null given by a repeat token such as "2*" has bytes, so it falls through and is shown as
      // that token.
      if (s.begin == s.end) return "an empty value";
      break;
    case ItemSource::Form::kSlashed:
      return "a slash before it";
    default:
      break;
  }
  // A value taken from a later record means this record ended too soon, so that is shown instead
  // of the token.
  if (text.RecordAt(s.begin) > read.first) return "the end of the record";
  constexpr size_t kLongest = 40;
  std::string token = text.bytes().substr(s.begin, s.end - s.begin);
  if (token.size() > kLongest) token = token.substr(0, kLongest) + "...";
  return "\"" + token + "\"";
}

std::string ExpectedText(const ProjectQuantity& q) {
  if (q.kind() != ValueKind::kInteger) {
    return std::string("a number (") + q.unit + ")";
  }
  std::string text = "a whole number";
  const Range& r = q.required;
  // An integer states its required range, for example "from 1 to 50" when both bounds exist or "of
  // 0 or more" with only a low bound.
  if (r.low && r.high) {
    text += " from " + std::to_string(static_cast<int64_t>(*r.low)) + " to " +
            std::to_string(static_cast<int64_t>(*r.high));
  } else if (r.low) {
    text += " of " + std::to_string(static_cast<int64_t>(*r.low)) + " or more";
  }
  if (std::strcmp(q.unit, "none") != 0)
    text += std::string(" (") + q.unit + ")";
  return text;
}

namespace {

// The distance (in records) from `first` to where the values of `record`
// stand, as if lines had been added (positive) or dropped (negative)
// above: the record there and the next value record at the same distance
// both read whole. 0 when no such distance is found.
int64_t FindShift(const ProjectText& text, int record, int64_t first,
                  int64_t floor) {
  int next = record + 1;
  while (next <= kProjectRecords && QuantitiesOnRecord(next).empty()) ++next;
  auto reads_whole = [&](int r, int64_t at) {
    // Probes that would reread records already taken, at or before `floor`, or that run past the
    // file are refused. Probe reads write to a scratch set of values, so scan.values stays
    // untouched.
    if (at <= floor || at > text.record_count()) return false;
    ProjectValues scratch{};
    RecordRead read = ReadRecordAt(text, r, at, scratch);
    return read.ok() && read.continued_item == 0;
  };
  // Nearest distances are tried first, a line too many before a line missing. The record and the
  // next value record must both read whole at distance d, so one stray numeric line is not
  // mistaken for the values.
  for (int64_t d : {1, -1, 2, -2, 3, -3}) {
    if (!reads_whole(record, first + d)) continue;
    if (next > kProjectRecords ||
        reads_whole(next, first + d + next - record)) {
      return d;
    }
  }
  return 0;
}

std::string ShiftHint(int64_t first, int64_t shift) {
  std::string text = "; its values stand on record " +
                     std::to_string(first + shift) + ", as if ";
  int64_t n = shift > 0 ? shift : -shift;
  text += n == 1 ? "a line" : std::to_string(n) + " lines";
  return text + (shift > 0 ? " too many stood above" : " were missing above");
}

// The finding for a read that failed on its own record.
Finding BadValue(const ProjectText& text, const RecordRead& read) {
  Finding f;
  f.record = read.first;
  f.text = read.result.message;
  if (read.failed_item > 0) {
    const ProjectQuantity& q = QuantityOfItem(read.record, read.failed_item);
    f.names = q.name;
    f.text += "; expected " + ExpectedText(q) + ", found " +
              FoundText(text, read, read.failed_item);
  }
  return f;
}

// The finding for a read that ran past the end of its record.
Finding Continued(const ProjectText& text, const RecordRead& read) {
  const ProjectQuantity& q = QuantityOfItem(read.record, read.continued_item);
  Finding f;
  f.record = read.first;
  f.names = q.name;
  std::string item = "item " + std::to_string(read.continued_item);
  // A read that succeeds past its record is only a notice: the run goes on, but every later record
  // is read lower than it stands.
  if (read.ok()) {
    f.severity = Finding::Severity::kNotice;
    const ItemSource& s = read.items[read.continued_item - 1];
    f.text = "the record ends before " + item +
             ", which the program takes from record " +
             std::to_string(text.RecordAt(s.begin)) +
             ", so every later record is read further down than it stands";
    return f;
  }
  f.text = read.result.message + "; expected " + ExpectedText(q) +
           ", found the end of the record (";
  if (read.result.outcome == ReadResult::Outcome::kEndOfInput) {
    f.text += "the program looks for " + item + " past the end of the file)";
  } else {
    f.text += "the program reads " + item + " from record " +
              std::to_string(read.result.record) + ")";
  }
  return f;
}

}  // namespace

ProjectScan ScanProject(const ProjectText& text) {
  ProjectScan scan;
  scan.readable = true;
  int64_t line = 1;   // the file's record the next statement reads
  int64_t floor = 0;  // the last record a value read took
  int shifted = 0;    // the record last read again at a distance
  for (int record = 1; record <= kProjectRecords; ++record) {
    std::span<const ProjectQuantity> on = QuantitiesOnRecord(record);
    // This is reached as soon as any record, free text or value, has no line left; the scan stops
    // with a single error.
    if (line > text.record_count()) {
      Finding f;
      f.record = line;
      if (!on.empty()) f.names = on.front().name;
      f.text =
          "End of file: the file " +
          (text.record_count() == 0
               ? std::string("is empty")
               : "ends after record " + std::to_string(text.record_count())) +
          ", where a project file has " + std::to_string(kProjectRecords) +
          " records";
      scan.findings.push_back(f);
      scan.readable = false;
      break;
    }
    if (on.empty()) {
      ++line;
      continue;
    }
    RecordRead read = ReadRecordAt(text, record, line, scan.values);
    if (read.ok()) {
      if (read.continued_item != 0) {
        scan.findings.push_back(Continued(text, read));
      }
      // A continued read also takes its later lines, so the next statement starts after the last
      // record it took.
      line = read.last + 1;
      floor = read.last;
      scan.reads.push_back(std::move(read));
      continue;
    }
    scan.readable = false;
    // When the read ran past its record at or before the failing item, the short record is blamed,
    // since the later bad value follows from it.
    bool ran_past =
        read.continued_item != 0 &&
        (read.failed_item == 0 || read.continued_item <= read.failed_item);
    if (ran_past) {
      scan.findings.push_back(Continued(text, read));
    } else {
      Finding f = BadValue(text, read);
      int64_t shift = 0;
      if (read.failed_item == 1 && shifted != record) {
        shift = FindShift(text, record, line, floor);
      }
      if (shift != 0) {
        f.text += ShiftHint(line, shift);
        scan.findings.push_back(f);
        // Read this record again where its values stand.
        shifted = record;
        line += shift;
        // The failed read is not kept; the loop comes back to this record at the new line.
        --record;
        continue;
      }
      scan.findings.push_back(f);
    }
    // Otherwise the record is taken to hold its values on its own line, so later records are still
    // read where they should stand.
    floor = line;
    ++line;
    scan.reads.push_back(std::move(read));
  }
  return scan;
}

}  // namespace kestrune
