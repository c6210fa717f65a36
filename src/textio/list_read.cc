#include "textio/list_read.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace kestrune {
namespace {

constexpr int kEor = RecordReader::kEndOfRecord;
constexpr int kEoi = RecordReader::kEndOfInput;
constexpr int64_t kMaxRepeat = 200000000;

bool IsWhitespace(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == kEor;
}
bool IsTerminator(int c) {
  return IsWhitespace(c) || c == '/' || c == ',' || c == kEoi;
}
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int Lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

const char* KindName(ReadItem::Kind kind) {
  switch (kind) {
    case ReadItem::Kind::kInteger:
      return "INTEGER";
    case ReadItem::Kind::kReal:
      return "REAL";
    case ReadItem::Kind::kText:
      return "CHARACTER";
  }
  return "";
}

// A failure inside one statement; carried out of the parser to ReadList.
struct Failure {
  ReadResult::Outcome outcome = ReadResult::Outcome::kOk;
  std::string message;
};

std::string Numbered(const char* pattern, int item) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, item);
  return text;
}

Failure BadValue(const char* pattern, int item) {
  return {ReadResult::Outcome::kBadValue, Numbered(pattern, item)};
}
Failure EndOfFile() {
  return {ReadResult::Outcome::kEndOfInput, "End of file"};
}

// A parsed value, kept while a repeat count hands it to later items.
struct Value {
  ReadItem::Kind kind = ReadItem::Kind::kInteger;
  int32_t integer = 0;
  float real = 0.0f;
  std::string text;
};

void Store(const ReadItem& item, const Value& value) {
  switch (item.kind()) {
    case ReadItem::Kind::kInteger:
      item.integer() = value.integer;
      break;
    case ReadItem::Kind::kReal:
      item.real() = value.real;
      break;
    case ReadItem::Kind::kText: {
      std::string& field = item.text();
      size_t n = field.size();
      field.assign(value.text, 0, std::min(n, value.text.size()));
      field.resize(n, ' ');
      break;
    }
  }
}

class Parser {
 public:
  explicit Parser(RecordReader& reader) : in_(reader) {}

  // Skips blanks, tabs, carriage returns and record ends.
  void SkipWhitespace() {
    int c;
    do c = Take();
    while (IsWhitespace(c));
    Put(c);
  }

  // Parses the value for item `item_number` of `kind`. Returns false for a
  // null value. Sets `repeat_left` (and `repeat_null`) when the value carried
  // a repeat count.
  bool ParseValue(ReadItem::Kind kind, int item_number, Value& value,
                  int64_t& repeat_left, bool& repeat_null) {
    repeat_left = 0;
    repeat_null = false;
    int c = Take();
    if (c == kEoi) throw EndOfFile();
    if (IsWhitespace(c) || c == '/' || c == ',') {
      Put(c);
      return false;
    }
    if (IsDigit(c)) {
      // Digits directly followed by "*" are a repeat count; otherwise they
      // go back to be read as (the start of) the value itself.
      std::string digits;
      while (IsDigit(c)) {
        digits.push_back(static_cast<char>(c));
        c = Take();
      }
      if (c == '*') {
        int64_t r = 0;
        for (char d : digits) {
          r = r * 10 + (d - '0');
          if (r > kMaxRepeat) break;
        }
        if (r > kMaxRepeat) {
          Fail("Repeat count overflow in item %d of list input", item_number);
        }
        if (r == 0) {
          Fail("Zero repeat count in item %d of list input", item_number);
        }
        repeat_left = r - 1;
        int next = Take();
        Put(next);
        if (IsTerminator(next)) {
          repeat_null = true;
          return false;
        }
      } else {
        Put(c);
        for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
          Put(static_cast<unsigned char>(*it));
        }
      }
    } else {
      Put(c);
    }
    value.kind = kind;
    switch (kind) {
      case ReadItem::Kind::kInteger:
        value.integer = ParseInteger(item_number);
        break;
      case ReadItem::Kind::kReal:
        value.real = ParseReal(item_number);
        break;
      case ReadItem::Kind::kText:
        value.text = ParseText();
        break;
    }
    return true;
  }

 private:
  int32_t ParseInteger(int item) {
    int c = Take();
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      c = Take();
    }
    if (!IsDigit(c)) Fail("Bad integer for item %d in list input", item);
    int64_t magnitude = 0;
    bool overflow = false;
    while (IsDigit(c)) {
      if (!overflow) {
        magnitude = magnitude * 10 + (c - '0');
        overflow = magnitude > std::numeric_limits<int32_t>::max();
      }
      c = Take();
    }
    if (!IsTerminator(c)) {
      Fail("Bad integer for item %d in list input", item);
    }
    Put(c);
    // The largest magnitude is 2147483647 for either sign, so -2147483648
    // cannot be read.
    if (overflow) Fail("Integer overflow while reading item %d", item);
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
  }

  // Takes the letters of `word` (lower case) in any case; false on the
  // first letter that differs.
  bool TakeWord(const char* word) {
    for (; *word != '\0'; ++word) {
      if (Lower(Take()) != *word) return false;
    }
    return true;
  }

  // Requires a terminator next (left in place).
  void EndOfReal(int item) {
    int c = Take();
    Put(c);
    if (!IsTerminator(c)) {
      Fail("Bad real number in item %d of list input", item);
    }
  }

  float ParseReal(int item) {
    std::string text;  // normalised for strtof: sign, mantissa, "e", exponent
    int c = Take();
    if (c == '+' || c == '-') {
      text.push_back(static_cast<char>(c));
      c = Take();
    }
    bool negative = !text.empty() && text[0] == '-';
    if (Lower(c) == 'i') {
      if (!TakeWord("nf")) {
        Fail("Bad infinity in item %d of list input", item);
      }
      int next = Take();
      if (Lower(next) == 'i') {
        if (!TakeWord("nity")) {
          Fail("Bad infinity in item %d of list input", item);
        }
      } else {
        Put(next);
      }
      EndOfReal(item);
      float inf = std::numeric_limits<float>::infinity();
      return negative ? -inf : inf;
    }
    if (Lower(c) == 'n') {
      if (!TakeWord("an")) {
        Fail("Bad not-a-number in item %d of list input", item);
      }
      int next = Take();
      if (next == '(') {
        // A payload in parentheses after "nan" is taken and ignored.
        do {
          next = Take();
          if (IsTerminator(next)) {
            Fail("Bad real number in item %d of list input", item);
          }
        } while (next != ')');
      } else {
        Put(next);
      }
      EndOfReal(item);
      float nan = std::numeric_limits<float>::quiet_NaN();
      return negative ? -nan : nan;
    }
    int mantissa_digits = 0;
    bool point = false;
    for (;; c = Take()) {
      if (IsDigit(c)) {
        ++mantissa_digits;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
      text.push_back(static_cast<char>(c));
    }
    if (IsTerminator(c)) {
      Put(c);
      // A mantissa without digits ("." or a lone sign) is a zero of its sign.
      if (mantissa_digits == 0) return negative ? -0.0f : 0.0f;
      return Convert(text);
    }
    // An exponent: a letter E or D with an optional sign, or a bare sign
    // ("1.5-3" is 1.5e-3); digits are required after it.
    int lower = Lower(c);
    if (mantissa_digits == 0 ||
        !(lower == 'e' || lower == 'd' || c == '+' || c == '-')) {
      Fail("Bad real number in item %d of list input", item);
    }
    text.push_back('e');
    if (lower == 'e' || lower == 'd') c = Take();
    if (c == '+' || c == '-') {
      text.push_back(static_cast<char>(c));
      c = Take();
    }
    if (!IsDigit(c)) {
      Fail("Bad real number in item %d of list input", item);
    }
    while (IsDigit(c)) {
      text.push_back(static_cast<char>(c));
      c = Take();
    }
    Put(c);
    EndOfReal(item);
    return Convert(text);
  }

  // Nearest single-precision value to the decimal text, ties to even. The
  // C library's conversion is correctly rounded for any number of digits
  // and gives infinity, a subnormal or zero outside the normal range. The
  // program never sets a locale, so the decimal point is ".".
  static float Convert(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
  }

  std::string ParseText() {
    std::string text;
    int c = Take();
    if (c == '\'' || c == '"') {
      int quote = c;
      for (;;) {
        c = Take();
        if (c == kEoi) {
          Put(c);
          break;
        }
        if (c == kEor) continue;  // a line break inside quotes adds nothing
        if (c == quote) {
          int next = Take();
          if (next != quote) {
            Put(next);
            break;
          }
        }
        text.push_back(static_cast<char>(c));
      }
      return text;
    }
    while (!IsTerminator(c)) {
      text.push_back(static_cast<char>(c));
      c = Take();
    }
    Put(c);
    return text;
  }

  // Every character the parser looks at comes through Take and goes back
  // through Put, so that Fail knows whether the one it stopped on is still
  // taken.
  int Take() {
    last_ = in_.Next();
    return last_;
  }
  void Put(int c) {
    in_.PushBack(c);
    last_ = 0;
  }

  // Ends the item with a bad value. A value that fails on the end of its
  // record (a lone sign, an exponent letter, "in" for "inf", ...) has taken
  // that end while looking for more; it goes back, so that the statement's
  // closing skip discards this record and not the next one.
  [[noreturn]] void Fail(const char* pattern, int item) {
    if (last_ == kEor || last_ == kEoi) Put(last_);
    throw BadValue(pattern, item);
  }

  RecordReader& in_;
  int last_ = 0;  // the last character taken and not put back
};

// The statement itself; a failure leaves it by throwing Failure (or
// RecordLimitExceeded from the reader, which ReadList lets through).
void ReadStatement(RecordReader& reader, std::span<const ReadItem> items) {
  if (items.empty()) {
    // A record skip: it needs a record to skip, even a last one without a
    // line feed.
    if (reader.AtEndOfInput()) throw EndOfFile();
    reader.DiscardRecord();
    return;
  }
  Parser parser(reader);
  int64_t repeat_left = 0;
  bool repeat_null = false;
  Value repeated;
  for (size_t i = 0; i < items.size(); ++i) {
    const ReadItem& item = items[i];
    int number = static_cast<int>(i) + 1;
    if (repeat_left > 0) {
      --repeat_left;
      if (repeat_null) continue;
      if (repeated.kind != item.kind()) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "Read type %s where %s was expected for item %d",
                      KindName(repeated.kind), KindName(item.kind()), number);
        throw Failure{ReadResult::Outcome::kBadValue, text};
      }
      Store(item, repeated);
      continue;
    }
    parser.SkipWhitespace();
    if (i > 0) {
      int c = reader.Next();
      if (c == ',') {
        parser.SkipWhitespace();
      } else if (c == '/') {
        break;  // this item and every later one keep their values
      } else {
        reader.PushBack(c);
      }
    }
    Value value;
    if (parser.ParseValue(item.kind(), number, value, repeat_left,
                          repeat_null)) {
      Store(item, value);
      repeated = std::move(value);
    }
  }
  reader.DiscardRecord();
}

}  // namespace

ReadResult ReadList(RecordReader& reader, std::span<const ReadItem> items) {
  try {
    ReadStatement(reader, items);
    return {};
  } catch (Failure& failure) {
    int64_t record = reader.RecordNumber();
    if (failure.outcome == ReadResult::Outcome::kBadValue) {
      reader.DiscardRecord();
    }
    return {failure.outcome, std::move(failure.message), record};
  }
}

}  // namespace kestrune
