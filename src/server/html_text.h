// Identifiers for the workbench's pages, made from names that may hold any
// byte. (Text itself goes into a page through EscapeText, outputs/page/svg.h,
// which the program's other pages use too.)
#ifndef KESTRUNE_SERVER_HTML_TEXT_H_
#define KESTRUNE_SERVER_HTML_TEXT_H_

#include <string>
#include <string_view>

namespace kestrune::server {

// A fragment identifier made from a name: letters, digits and '_' kept,
// every other byte written as "." and two hexadecimal digits, so that
// different names give different identifiers and '-' is free to join an
// identifier's parts.
std::string IdOf(std::string_view name);

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_HTML_TEXT_H_
