/*
 * Builds one free-format record in a single pass, appending each item after its separator.
 */
#include "textio/free_write.h"

namespace kestrune {

std::string FreeRecord(std::initializer_list<WriteItem> items) {
  std::string record;
  bool first = true;
  bool previous_text = false;
  for (const WriteItem& item : items) {
    // A blank goes first and between neighbours unless both are text, so {"a", 2} gives " a 2".
    if (first || !(item.is_text() && previous_text)) record.push_back(' ');
    first = false;
    previous_text = item.is_text();
    if (item.is_text()) {
      record.append(item.text());
    } else {
      record.append(std::to_string(item.integer()));
    }
  }
  return record;
}

}  // namespace kestrune
