// Fixed-length text: blank-padded fields such as the 20-character file-name
// field of the dialogue.
#ifndef KESTRUNE_TEXTIO_FIXED_TEXT_H_
#define KESTRUNE_TEXTIO_FIXED_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune {

// The first `length` characters of `source`, padded with blanks to `length`.
std::string FixedCopy(std::string_view source, size_t length);

// True when the texts agree byte for byte over the shorter length and the
// rest of the longer one is all blanks. Case counts: "exit" != "EXIT".
bool TextEquals(std::string_view a, std::string_view b);

// True when every character is a blank (also for an empty text).
bool IsBlank(std::string_view text);

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_FIXED_TEXT_H_
