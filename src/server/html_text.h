// Text put into the workbench's pages: escaped so that nothing a file or
// a request holds can become markup, and made valid UTF-8 so that a page
// always decodes.
#ifndef KESTRUNE_SERVER_HTML_TEXT_H_
#define KESTRUNE_SERVER_HTML_TEXT_H_

#include <string>
#include <string_view>

namespace kestrune::server {

// `text` for an element's content or a quoted attribute value: & < > " '
// escaped, and every byte that is not part of well-formed UTF-8 shown as
// U+FFFD. NUL and the other control characters but tab, line feed and
// carriage return are shown as U+FFFD too (a page may not hold them).
std::string Html(std::string_view text);

// A fragment identifier made from a name: letters, digits and '_' kept,
// every other byte written as "." and two hexadecimal digits, so that
// different names give different identifiers and '-' is free to join an
// identifier's parts.
std::string IdOf(std::string_view name);

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_HTML_TEXT_H_
