// The free-format write: a list of text and integer items laid out as one
// record with fixed spacing.
//
// The record starts with one blank. Two text items in a row are joined with
// nothing between them; any other pair of neighbouring items is separated by
// one blank. Text is written with all its bytes, trailing blanks included;
// an integer with as many digits as it needs and a "-" when negative. A
// write without items is an empty record (no blank).
#ifndef KESTRUNE_TEXTIO_FREE_WRITE_H_
#define KESTRUNE_TEXTIO_FREE_WRITE_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrune {

// One item of a free-format write: text or a 32-bit integer.
class WriteItem {
 public:
  WriteItem(std::string_view text) : text_(text), is_text_(true) {}
  WriteItem(const char* text) : text_(text), is_text_(true) {}
  WriteItem(const std::string& text) : text_(text), is_text_(true) {}
  WriteItem(int32_t value) : integer_(value), is_text_(false) {}

  bool is_text() const { return is_text_; }
  std::string_view text() const { return text_; }
  int32_t integer() const { return integer_; }

 private:
  std::string_view text_;
  int32_t integer_ = 0;
  bool is_text_;
};

// The record's bytes, without the line end.
std::string FreeRecord(std::initializer_list<WriteItem> items);

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_FREE_WRITE_H_
