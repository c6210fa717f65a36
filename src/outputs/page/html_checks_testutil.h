// Checks of the pages' markup for their tests: the nesting of elements,
// attributes of geometry that hold only numbers, and ids that repeat.
#ifndef KESTRUNE_OUTPUTS_PAGE_HTML_CHECKS_TESTUTIL_H_
#define KESTRUNE_OUTPUTS_PAGE_HTML_CHECKS_TESTUTIL_H_

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace kestrune {

// The first fault in the nesting of the page's elements: a closing tag that
// does not close the innermost open element, or an element never closed.
// Empty when every element opened is closed in order (<meta/> and SVG
// shapes close themselves). Comments and the doctype are skipped, and the
// style sheet is taken as text.
inline std::string NestingFault(const std::string& page) {
  std::vector<std::string> open;
  size_t i = 0;
  while ((i = page.find('<', i)) != std::string::npos) {
    if (page.compare(i, 2, "<!") == 0) {
      i = page.find('>', i);
      if (i == std::string::npos) return "declaration not ended";
      continue;
    }
    size_t end = i + 1;
    char quote = 0;
    for (; end < page.size(); ++end) {
      char c = page[end];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end >= page.size()) return "tag not ended at " + std::to_string(i);
    std::string tag = page.substr(i + 1, end - i - 1);
    if (tag[0] == '/') {
      std::string name = tag.substr(1);
      if (open.empty() || open.back() != name) {
        return "</" + name + "> closes <" +
               (open.empty() ? std::string("nothing") : open.back()) + ">";
      }
      open.pop_back();
      i = end;
      continue;
    }
    std::string name = tag.substr(0, tag.find_first_of(" /\n"));
    if (tag.back() != '/') open.push_back(name);
    i = end;
    if (name == "style") i = page.find("</style>", end);
  }
  if (!open.empty()) return "<" + open.back() + "> not closed";
  return "";
}

// Attributes whose values are geometry: only digits, signs, points, blanks,
// path commands and rotate() may appear in them; and no attribute anywhere
// says NaN or Inf.
inline std::vector<std::string> BadAttributes(const std::string& page) {
  static const std::regex kAttribute(R"re(([a-zA-Z][\w-]*)="([^"]*)")re");
  static const std::regex kGeometry(R"re((rotate\()?[-0-9. MLZ]*\)?)re");
  static const std::regex kGeometryName(
      "x|y|x1|y1|x2|y2|cx|cy|r|width|height|d|viewBox|transform");
  std::vector<std::string> bad;
  for (std::sregex_iterator it(page.begin(), page.end(), kAttribute), last;
       it != last; ++it) {
    std::string name = (*it)[1], value = (*it)[2];
    bool geometry = std::regex_match(name, kGeometryName);
    if ((geometry && !std::regex_match(value, kGeometry)) ||
        value.find("NaN") != std::string::npos ||
        value.find("Inf") != std::string::npos) {
      bad.push_back(it->str());
    }
  }
  return bad;
}

// Ids that more than one element of the page carries (a fill pattern that
// two charts define under one name fills both from the first).
inline std::vector<std::string> RepeatedIds(const std::string& page) {
  static const std::regex kId(R"re( id="([^"]*)")re");
  std::map<std::string, int> seen;
  for (std::sregex_iterator it(page.begin(), page.end(), kId), last; it != last;
       ++it) {
    ++seen[(*it)[1]];
  }
  std::vector<std::string> repeated;
  for (const auto& [id, n] : seen) {
    if (n > 1) repeated.push_back(id);
  }
  return repeated;
}

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_HTML_CHECKS_TESTUTIL_H_
