/*
 * Checks that the template reads back through the run's reader to bit-identical values and passes
 * CheckProject without findings. It also checks that labels and chosen records come out as
 * expected, and that the README and manual page hold the generated references between their marker
 * lines.
 */
#include "project/project_template.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "project/project_check.h"
#include "project/project_file.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

TEST(ProjectTemplateTest, ReadsBackAsAPlausibleProject) {
  std::string text = TemplateProjectText();
  ScratchDir dir;
  WriteBytes(dir / "new.dat", text);
  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  ProjectValues read = ReadProjectValues(io, (dir / "new.dat").string());
  ProjectValues values = TemplateValues();
  for (const ProjectQuantity& q : ProjectQuantities()) {
    EXPECT_TRUE(SameValue(q, read[QuantityIndex(q)], values[QuantityIndex(q)]))
        << q.name;
  }
  EXPECT_TRUE(CheckProject(ProjectText(text)).empty());
}

TEST(ProjectTemplateTest, LabelsSayNameUnitSignAndOrder) {
  EXPECT_EQ(LabelOf(8),
            "prepcost: cost of the preparation stage, million USD, negative "
            "(mean - 1 sd, mean, mean + 1 sd)");
  EXPECT_EQ(LabelOf(47),
            "r1: first interval for the rate of return, lower end, fraction "
            "per year; r2: upper end, fraction per year");
  EXPECT_EQ(LabelOf(22), "unused: spare whole number (read, not used)");
  ProjectText text(TemplateProjectText());
  // Record 7 is free text before prepcost's record 8, so it carries that label; record 23 is a
  // heading, and record 40 holds omcost's example triple.
  EXPECT_EQ(text.Record(7), LabelOf(8));
  EXPECT_EQ(text.Record(23), "--- Power plant ---");
  EXPECT_EQ(text.Record(40), "2 2.5 3");
}

// The README's and the manual page's references are the table's: a test
// failure shows the text to put there (KESTRUNE_UPDATE_REFERENCE=1 writes
// it into both).
std::string Between(const std::string& text, const std::string& begin,
                    const std::string& end) {
  size_t from = text.find(begin);
  size_t to = text.find(end);
  // Gives an empty result when either marker is missing, which then fails against any non-empty
  // generated text.
  if (from == std::string::npos || to == std::string::npos) return "";
  from += begin.size();
  return text.substr(from, to - from);
}

void CheckReference(const std::string& path, const std::string& begin,
                    const std::string& end, const std::string& generated) {
  std::string text = ReadBytes(path);
  ASSERT_NE(text.find(begin), std::string::npos) << path;
  // With the variable set, the generated text replaces what lies between the markers and the file
  // is written back, so the comparison below rereads the updated file.
  if (std::getenv("KESTRUNE_UPDATE_REFERENCE") != nullptr) {
    size_t from = text.find(begin) + begin.size();
    text.replace(from, text.find(end) - from, generated);
    WriteBytes(path, text);
  }
  EXPECT_EQ(Between(ReadBytes(path), begin, end), generated) << path;
}

TEST(ProjectTemplateTest, ReadmeAndManualPageHoldTheTablesReference) {
  // The repository root is taken as the parent of KESTRUNE_EXAMPLES_DIR.
  const std::string root = std::string(KESTRUNE_EXAMPLES_DIR) + "/../";
  CheckReference(root + "README.md", "<!-- project file reference: begin -->\n",
                 "<!-- project file reference: end -->", ReferenceMarkdown());
  CheckReference(root + "man/kestrune.1",
                 ".\\\" project file reference: begin\n",
                 ".\\\" project file reference: end", ReferenceRoff());
}

}  // namespace
}  // namespace kestrune
