/*
 * Tests the page builders by rendering whole pages from example project files and searching the
 * HTML with substrings and regular expressions. Each page test builds a ProjectView through
 * ViewOf, which calls the same FormOf the server uses, renders it, runs the shared checks
 * ExpectLabelledAndDescribed and ExpectSameOriginOnly, and then looks for specific markup. Schema
 * reads the form schema from the program's schema text or from an edited copy, so a test can add a
 * quantity. The escaping test pushes markup through file bytes, file names, submitted texts and
 * the folder path, and requires none of it to appear raw.
 */
#include "server/pages.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "project/project_describe.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::server {
namespace {

// The check-mistakes case of the end-to-end tests; its check gives the counts and record numbers
// asserted below.
const std::string kMistakes = std::string(KESTRUNE_EXAMPLES_DIR) +
                              "/../tests/e2e/cases/command-check-mistakes/"
                              "input/p.dat";

// The default is the program's own schema; a test passes an edited JSON dump to add a field.
std::vector<FormGroup> Schema(const std::string& text = ProjectSchema()) {
  std::string error;
  return *ReadFormSchema(text, &error);
}

// The view of a file just read: no submitted texts, notices or errors.
ProjectView ViewOf(const std::string& bytes, const std::string& source) {
  ProjectView view;
  view.source = source;
  view.bytes = bytes;
  view.form = FormOf(ProjectText(bytes));
  return view;
}

// Every non-overlapping match of `re`, in page order; the matches point into `page`, so the
// caller's string must outlive them.
std::vector<std::smatch> All(const std::string& page, const std::regex& re) {
  return {std::sregex_iterator(page.begin(), page.end(), re),
          std::sregex_iterator()};
}

// The checks of markup a screen reader relies on: every input that is
// shown has a label for it, every id is used once, and every id that an
// aria-describedby names is on the page.
void ExpectLabelledAndDescribed(const std::string& page) {
  // `ids` collects every id attribute on the page and `labelled` every id that a label names.
  std::set<std::string> ids, labelled;
  for (const std::smatch& m : All(page, std::regex(" id=\"([^\"]+)\""))) {
    // insert's second is false for an id already seen, so each extra use of an id is reported.
    EXPECT_TRUE(ids.insert(m[1]).second) << "id used twice: " << m[1];
  }
  for (const std::smatch& m :
       All(page, std::regex("<label for=\"([^\"]+)\""))) {
    labelled.insert(m[1]);
  }
  for (const std::smatch& m :
       All(page, std::regex("<(input|textarea)([^>]*)>"))) {
    const std::string attributes = m[2];
    // Hidden inputs have no visible field, so they need no label.
    if (attributes.find("type=\"hidden\"") != std::string::npos) continue;
    std::smatch id;
    // An input without an id ends this check here, because no label could name it.
    ASSERT_TRUE(
        std::regex_search(attributes, id, std::regex("id=\"([^\"]+)\"")))
        << m[0];
    // `labelled` is a set, so the count is 0 or 1.
    EXPECT_EQ(labelled.count(id[1]), 1u) << "no label for " << id[1];
  }
  for (const std::smatch& m :
       All(page, std::regex("aria-describedby=\"([^\"]+)\""))) {
    // aria-describedby holds ids separated by spaces; each one must be on the page.
    std::istringstream names(m[1]);
    for (std::string name; names >> name;) {
      EXPECT_EQ(ids.count(name), 1u) << "described by a missing " << name;
    }
  }
  EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(page.find("<main>"), std::string::npos);
  EXPECT_NE(page.find("<h1>"), std::string::npos);
}

// Nothing on the page asks for another origin.
void ExpectSameOriginOnly(const std::string& page) {
  EXPECT_EQ(page.find("http://"), std::string::npos);
  EXPECT_EQ(page.find("https://"), std::string::npos);
  // A protocol-relative src would reach another host through the page's own scheme.
  EXPECT_EQ(page.find("src=\"//"), std::string::npos);
  EXPECT_EQ(page.find("<style"), std::string::npos);  // the style sheet only
  // Only the bare tag is refused, so a script element with attributes, such as a src on this
  // server, still passes.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
}

TEST(FormPage, EveryQuantityWithItsNameUnitHelpAndValues) {
  const std::string base = ReadBytes(KESTRUNE_EXAMPLES_DIR "/Project01.dat");
  const std::string page =
      FormPage({"/work"}, Schema(), ViewOf(base, "Project01.dat"));
  ExpectLabelledAndDescribed(page);
  ExpectSameOriginOnly(page);
  for (const FormGroup& g : Schema()) {
    std::string legend = g.name;
    // The legend is the group name with its first letter upper-cased; this arithmetic assumes a
    // lower-case ASCII first letter.
    legend[0] = static_cast<char>(legend[0] - 'a' + 'A');
    EXPECT_NE(page.find("<legend>" + legend + "</legend>"), std::string::npos);
    for (const FormField& f : g.fields) {
      // One input per value: "v.NAME", or "v.NAME.1" to "v.NAME.3" for a triple.
      for (int k = 0; k < f.ValueCount(); ++k) {
        EXPECT_NE(page.find("name=\"" + InputName(f, k) + "\""),
                  std::string::npos)
            << f.name;
      }
      EXPECT_NE(page.find("<span class=\"unit\">(" + f.unit + ")</span>"),
                std::string::npos);
    }
  }
  // The second input of wellmw, its mean, shows "6" as the example file writes it.
  EXPECT_NE(page.find("id=\"f-wellmw-2\" name=\"v.wellmw.2\" type=\"text\" "
                      "value=\"6\""),
            std::string::npos);
  EXPECT_NE(page.find("Output of one production well"), std::string::npos);
  // The unedited bytes go back with the form as base64, so a submission is compared with the file
  // it was shown from.
  EXPECT_NE(page.find("name=\"base\" value=\"" + Base64Encode(base) + "\""),
            std::string::npos);
}

TEST(FormPage, AQuantityAddedToTheSchemaIsOnTheForm) {
  nlohmann::ordered_json schema =
      nlohmann::ordered_json::parse(ProjectSchema());
  // A copy of wellmw's schema gives the new quantity the same three values, with its own title,
  // help text and unit.
  nlohmann::ordered_json added = schema["properties"]["wellmw"];
  added["title"] = "storage";
  added["description"] = "Heat stored in the reservoir.";
  added["properties"]["unit"]["const"] = "PJ";
  schema["properties"]["storage"] = added;
  const std::string page =
      FormPage({"/work"}, Schema(schema.dump()),
               ViewOf(ReadBytes(KESTRUNE_EXAMPLES_DIR "/Project01.dat"), "p"));
  ExpectLabelledAndDescribed(page);
  // Labels and input names number the three values from 1.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NE(page.find("<label for=\"f-storage-" + std::to_string(k) + "\">"),
              std::string::npos);
    EXPECT_NE(page.find("name=\"v.storage." + std::to_string(k) + "\""),
              std::string::npos);
  }
  EXPECT_NE(page.find("<span class=\"name\">storage</span> <span "
                      "class=\"unit\">(PJ)</span>"),
            std::string::npos);
  EXPECT_NE(page.find("Heat stored in the reservoir."), std::string::npos);
}

TEST(FormPage, TheChecksMessagesBesideTheirFields) {
  const std::string page =
      FormPage({"/work"}, Schema(), ViewOf(ReadBytes(kMistakes), "p.dat"));
  ExpectLabelledAndDescribed(page);
  // The counts that the check of the mistakes file gives.
  EXPECT_NE(page.find("3 errors, 4 notices."), std::string::npos);
  // The inputs of wellmw are invalid and point at its messages.
  EXPECT_NE(page.find("id=\"f-wellmw-3\" name=\"v.wellmw.3\" type=\"text\" "
                      "value=\"\" aria-describedby=\"d-wellmw m-wellmw\" "
                      "aria-invalid=\"true\""),
            std::string::npos);
  // The list's id is the m-wellmw that the inputs name; the Error line must come before the list's
  // closing tag, that is, inside it.
  const size_t messages = page.find("<ul id=\"m-wellmw\" class=\"messages\">");
  ASSERT_NE(messages, std::string::npos);
  EXPECT_LT(
      page.find("<strong>Error:</strong> record 13: Bad real number", messages),
      page.find("</ul>", messages));
  // A notice does not make a field invalid.
  EXPECT_EQ(page.find("aria-describedby=\"d-price m-price\" aria-invalid"),
            std::string::npos);
  // Notices, like errors, are labelled in words.
  EXPECT_NE(page.find("<strong>Notice:</strong> record 39:"),
            std::string::npos);
  // The summary links each finding to its field.
  EXPECT_NE(page.find("<a href=\"#f-wellmw-1\"><strong>Error</strong>, record "
                      "13: wellmw:"),
            std::string::npos);
}

TEST(FormPage, WhatAFileOrARequestHoldsIsNeverMarkup) {
  std::string base = ReadBytes(KESTRUNE_EXAMPLES_DIR "/Project01.dat");
  // The first record, the title, becomes a script, so the title is tested through escaping too.
  base.replace(0, base.find('\n'), "<script>alert(1)</script>");
  // A source name that would close the attribute and open an element if it were not escaped.
  ProjectView view = ViewOf(base, "a\"><b>.dat");
  view.texts["capacity"] = {"\"><script>x</script>"};
  view.input_errors["capacity"] = {"<i>"};
  view.save_error = "<u>";
  const std::string page = FormPage({"/<w>"}, Schema(), view);
  // "/<w>" covers the folder path in the page frame.
  for (const char* raw :
       {"<script>alert", "<b>", "<script>x", "<i>", "<u>", "/<w>"}) {
    EXPECT_EQ(page.find(raw), std::string::npos) << raw;
  }
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"),
            std::string::npos);
}

TEST(TextPage, TheFileAsItIsWithItsLineEnds) {
  // A leading empty line tests that the text area keeps the file's first line.
  const std::string base =
      "\n" + ReadBytes(KESTRUNE_EXAMPLES_DIR "/Project01.dat");
  std::string page = TextPage({"/work"}, ViewOf(base, "p.dat"));
  ExpectLabelledAndDescribed(page);
  ExpectSameOriginOnly(page);
  // The line feed after the start tag is dropped by the browser; the
  // file's own first line (empty here) follows it.
  EXPECT_NE(page.find("spellcheck=\"false\" aria-describedby=\"text-help "
                      "check-summary\">\n\nExample project"),
            std::string::npos);
  // The line-end kind goes with the text so that FromTextArea can restore CR LF.
  EXPECT_NE(page.find("name=\"eol\" value=\"lf\""), std::string::npos);
  // A file whose every line feed follows a CR is marked crlf.
  EXPECT_NE(TextPage({"/work"}, ViewOf("a\r\nb\r\n", "p"))
                .find("name=\"eol\" value=\"crlf\""),
            std::string::npos);
}

TEST(TextPage, BytesThatAreNotUtf8AreShownButNotEdited) {
  std::string base = ReadBytes(KESTRUNE_EXAMPLES_DIR "/Project01.dat");
  // A lone byte of this value is not valid UTF-8.
  base.insert(0, "Caf\xE9 ");  // Latin-1
  std::string page = TextPage({"/work"}, ViewOf(base, "p.dat"));
  // The text area is readonly and has no name, so a submission does not send its text.
  EXPECT_NE(page.find("<textarea id=\"text\" readonly "), std::string::npos);
  EXPECT_EQ(page.find("name=\"text\""), std::string::npos);
  // The invalid byte is shown as the replacement character.
  EXPECT_NE(page.find("Caf\xEF\xBF\xBD "), std::string::npos);
  // The form still carries the bytes unchanged.
  EXPECT_NE(page.find(Base64Encode(base)), std::string::npos);
}

TEST(FilesPage, EachFileALinkToItsForm) {
  // Names with a space and angle brackets test URL and HTML escaping together.
  std::vector<ServedFolder::Entry> files = {{"a b.dat", 2048, 0},
                                            {"<x>.dat", 12, 0}};
  const std::string page = FilesPage({"/work"}, files, false);
  ExpectLabelledAndDescribed(page);
  // The query percent-encodes the name, while the link text escapes it for HTML.
  EXPECT_NE(page.find("<a href=\"/project?file=a%20b.dat\">a b.dat</a>"),
            std::string::npos);
  EXPECT_NE(
      page.find("<a href=\"/project?file=%3Cx%3E.dat\">&lt;x&gt;.dat</a>"),
      std::string::npos);
  EXPECT_NE(page.find("<caption>"), std::string::npos);
}

}  // namespace
}  // namespace kestrune::server
