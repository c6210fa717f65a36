// Code page 437, the console's code page for the program's own texts (box
// drawing, µ, ±, σ), shown on a UTF-8 terminal.
#ifndef KESTRUNE_TEXTIO_CP437_H_
#define KESTRUNE_TEXTIO_CP437_H_

#include <string>
#include <string_view>

namespace kestrune {

// `bytes` with every byte from 0x80 up replaced by the UTF-8 form of its
// code page 437 character; bytes below 0x80 are kept.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_CP437_H_
