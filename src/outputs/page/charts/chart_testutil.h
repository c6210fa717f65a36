// Helpers of the chart tests: counting and finding what a chart's markup
// holds, and checking the note a chart gives in place of a drawing.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_CHART_TESTUTIL_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_CHART_TESTUTIL_H_

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "outputs/page/page_fixtures_testutil.h"
#include "outputs/page/page_model.h"

namespace kestrune {

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInf = std::numeric_limits<float>::infinity();

// How often `what` occurs in `text`.
inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t i = text.find(what); i != std::string::npos;
       i = text.find(what, i + 1)) {
    ++n;
  }
  return n;
}

// The value of attribute `name` in the first element that holds `marker`.
inline std::string AttributeNear(const std::string& svg,
                                 const std::string& marker,
                                 const std::string& name) {
  size_t at = svg.find(marker);
  if (at == std::string::npos) return "(no " + marker + ")";
  size_t start = svg.rfind('<', at), end = svg.find('>', at);
  std::string element = svg.substr(start, end - start);
  std::smatch m;
  if (!std::regex_search(element, m,
                         std::regex(" " + name + "=\"([^\"]*)\""))) {
    return "(no " + name + ")";
  }
  return m[1];
}

// A change to the example page, and the note a chart gives for the page
// changed: "" when the chart is drawn with no note.
struct NoteCase {
  const char* name;
  std::function<void(PageData&)> change;
  std::string note;
};

// Each degenerate input gives a note that says why, where a chart would
// be; ordinary input gives a drawing and no note.
inline void ExpectNotes(
    const std::function<std::string(const PageData&)>& chart,
    const std::vector<NoteCase>& cases) {
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageData d = ExamplePage();
    c.change(d);
    std::string drawn = chart(d);
    if (c.note.empty()) {
      EXPECT_EQ(drawn.rfind("<svg ", 0), 0u);
      EXPECT_EQ(drawn.find("class=\"note\""), std::string::npos);
    } else {
      size_t note = drawn.find("<p class=\"note\">");
      ASSERT_NE(note, std::string::npos);
      EXPECT_NE(drawn.find(c.note, note), std::string::npos) << drawn;
    }
  }
}

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_CHART_TESTUTIL_H_
