/*
 * Tests for the project form layer. ShownTexts gives each quantity's values as the project file
 * writes them. FormOf places each reader finding beside its quantity. EditFromForm turns posted
 * form fields either into new project bytes or into refusals filed under each quantity. The
 * text-area helpers keep a file's line ends. Every successful edit is checked byte for byte
 * against what the `set` path (ParseChanges, then EditProjectText) writes for the same changes, so
 * the two ways of editing cannot drift apart.
 */
#include "server/project_form.h"

#include <gtest/gtest.h>

#include "project/project_changes.h"
#include "project/project_describe.h"
#include "project/project_edit.h"
#include "project/project_fixture_testutil.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::server {
namespace {

// A project file with known mistakes; the tests below expect it to yield three errors and four
// notices.
const std::string kMistakes = std::string(KESTRUNE_EXAMPLES_DIR) +
                              "/../tests/e2e/cases/command-check-mistakes/"
                              "input/p.dat";

std::vector<FormGroup> Schema() {
  std::string error;
  // The result is dereferenced without a check and the error text is dropped. Every test that
  // builds a form relies on ProjectSchema() reading.
  return *ReadFormSchema(ProjectSchema(), &error);
}

// What `kestrune set` writes for `changes` (NAME=VALUE each).
std::string SetOutput(const std::string& base,
                      std::vector<std::string> changes) {
  // EXPECT rather than ASSERT: a failed parse or edit marks the test failed and returns "", which
  // then differs from the form's output instead of aborting mid-case.
  std::string error;
  auto parsed = ParseChanges(changes, &error);
  EXPECT_TRUE(parsed) << error;
  auto edited = EditProjectText(ProjectText(base), *parsed, &error);
  EXPECT_TRUE(edited) << error;
  return edited.value_or("");
}

FormFields Form(std::vector<std::pair<std::string, std::string>> fields) {
  FormFields form;
  // Fields are added in the order given, and a name listed twice is added twice; the
  // duplicate-input refusal case relies on that.
  for (auto& [name, value] : fields) form.Add(name, value);
  return form;
}

// Shown texts expand a file's shorthand into one text per value. An exponent of its own stays as
// written ("8D-1"). Separators and a trailing word are dropped, so "4, 6 , 8  ok" gives "4", "6",
// "8". A repeat count "3*0.05" becomes three equal texts.
TEST(ShownTexts, EachValueAsTheFileWritesIt) {
  std::vector<std::string> lines = CleanProjectLines();
  lines[9] = "8D-1";           // wellfac, with an exponent of its own
  lines[11] = "4, 6 , 8  ok";  // wellmw, with commas and a word after it
  lines[37] = "3*0.05";        // price, by a repeat count
  auto shown = ShownTexts(ProjectText(JoinLines(lines)));
  EXPECT_EQ(shown["capacity"], std::vector<std::string>{"55"});
  EXPECT_EQ(shown["wellfac"], std::vector<std::string>{"8D-1"});
  EXPECT_EQ(shown["wellmw"], (std::vector<std::string>{"4", "6", "8"}));
  EXPECT_EQ(shown["price"], (std::vector<std::string>{"0.05", "0.05", "0.05"}));
  EXPECT_EQ(shown["nreal"], std::vector<std::string>{"1000"});
  // Every project quantity appears exactly once, so the map has kProjectQuantityCount entries.
  EXPECT_EQ(shown.size(), static_cast<size_t>(kProjectQuantityCount));
}

// Each of the three errors must attach to exactly one field, the four notices to their own fields,
// and none may fall into `general`.
TEST(FormOf, PutsEachFindingBesideItsQuantity) {
  ProjectForm form = FormOf(ProjectText(ReadBytes(kMistakes)));
  EXPECT_EQ(form.error_count, 3);
  EXPECT_EQ(form.notice_count, 4);
  EXPECT_EQ(form.title,
            "Example project: 55 MW single-flash geothermal "
            "power plant");
  for (const char* name : {"prepdur", "wellmw", "nclass"}) {
    ASSERT_EQ(form.fields[name].errors.size(), 1u) << name;
  }
  EXPECT_NE(form.fields["wellmw"].errors[0].find("record 13: Bad real number"),
            std::string::npos)
      << form.fields["wellmw"].errors[0];
  for (const char* name : {"plantcost", "capfac", "priceesc", "price"}) {
    EXPECT_EQ(form.fields[name].notices.size(), 1u) << name;
  }
  EXPECT_TRUE(form.general.empty());
  // A value the reader could not take shows as the file writes it.
  EXPECT_EQ(form.fields["wellmw"].texts,
            (std::vector<std::string>{"4", "6", ""}));
  // nclass keeps its text "60" although its value is an error (the edit test below shows 60 is out
  // of range), so the user sees what to change.
  EXPECT_EQ(form.fields["nclass"].texts, std::vector<std::string>{"60"});
}

// A form rebuilt from the file's own shown texts must give back the exact bytes with zero changes:
// values that are posted unchanged must never be reformatted.
TEST(EditFromForm, AnUnchangedFormGivesTheSameBytes) {
  const std::string base = ReadBytes(KESTRUNE_EXAMPLES_DIR "/Project01.dat");
  FormFields form;
  const std::vector<FormGroup> schema = Schema();
  for (auto& [name, texts] : ShownTexts(ProjectText(base))) {
    const FormField* field = nullptr;
    for (const FormGroup& g : schema) {
      for (const FormField& f : g.fields) {
        // Searches every group for the quantity's schema field. The dereference below presumes
        // each shown quantity has one.
        if (f.name == name) field = &f;
      }
    }
    for (size_t k = 0; k < texts.size(); ++k) {
      // InputName gives the posted name for value k of the field, the same names a browser would
      // send.
      form.Add(InputName(*field, static_cast<int>(k)), texts[k]);
    }
  }
  FormEdit edit = EditFromForm(ProjectText(base), Schema(), form);
  ASSERT_TRUE(edit.text.has_value());
  EXPECT_EQ(*edit.text, base);
  EXPECT_EQ(edit.changed, 0);
  // Nothing sent: nothing changed either.
  EXPECT_EQ(EditFromForm(ProjectText(base), Schema(), {}).text, base);
}

// Posting one value of a list changes only that value: "v.price.2=0.07" must write what set writes
// for the whole list "0.04,0.07,0.06", taking the other values from the base file. Surrounding
// spaces (" 7 ") are trimmed and "9.5D-1" is read as 0.95. `changed` counts quantities, not
// inputs, so three wellmw inputs give one change.
TEST(EditFromForm, WritesWhatSetWritesForTheSameChanges) {
  const std::string base = ReadBytes(KESTRUNE_EXAMPLES_DIR "/Project01.dat");
  struct Case {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> changes;
  } cases[] = {
      {{{"v.price.2", "0.07"}}, {"price=0.04,0.07,0.06"}},
      {{{"v.capacity", "60"}, {"v.nclass", " 7 "}},
       {"capacity=60", "nclass=7"}},
      {{{"v.wellmw.1", "5"}, {"v.wellmw.2", "5"}, {"v.wellmw.3", "5"}},
       {"wellmw=5"}},
      {{{"v.capfac.3", "9.5D-1"}}, {"capfac=0.85,0.9,0.95"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.changes));
    FormEdit edit = EditFromForm(ProjectText(base), Schema(), Form(c.fields));
    ASSERT_TRUE(edit.text.has_value()) << edit.refusal;
    EXPECT_EQ(*edit.text, SetOutput(base, c.changes));
    EXPECT_EQ(edit.changed, static_cast<int>(c.changes.size()));
  }
}

// A bad value produces no text and exactly one message, filed under its quantity's name. For a
// list quantity, the message names the value ("mean", "-1 sd"), and a decimal comma gets its own
// hint.
TEST(EditFromForm, AValueThatCannotBeUsedIsRefusedBesideItsField) {
  const std::string base = ReadBytes(KESTRUNE_EXAMPLES_DIR "/Project01.dat");
  struct Case {
    std::pair<std::string, std::string> field;
    const char* name;
    const char* message;
  } cases[] = {
      {{"v.price.2", "0,07"},
       "price",
       "mean: '0,07' is not a number: a comma separates values (write a "
       "decimal point)"},
      {{"v.capacity", "5 5"}, "capacity", "'5 5' is not a number"},
      {{"v.price.1", ""}, "price", "-1 sd: '' is not a number"},
      {{"v.capacity", "abc"}, "capacity", "'abc' is not a number"},
      {{"v.capacity", "inf"}, "capacity", "'inf' is not a finite number"},
      {{"v.nclass", "60"},
       "nclass",
       "Number of histogram classes must be from 1 to 50, got 60"},
      {{"v.nreal", "1.5"}, "nreal", "'1.5' is not a whole number"},
  };
  // The posted text must come back among that quantity's texts, so the form is redrawn with what
  // the user sent.
  for (const Case& c : cases) {
    FormEdit edit = EditFromForm(ProjectText(base), Schema(), Form({c.field}));
    EXPECT_FALSE(edit.text.has_value());
    ASSERT_EQ(edit.errors.count(c.name), 1u) << c.field.first;
    EXPECT_EQ(edit.errors[c.name], std::vector<std::string>{c.message});
    // What was sent is what the form shows again.
    EXPECT_NE(std::find(edit.texts[c.name].begin(), edit.texts[c.name].end(),
                        c.field.second),
              edit.texts[c.name].end());
  }
  // The same input posted twice is refused too, under its quantity, even though each value alone
  // would be valid.
  FormEdit twice =
      EditFromForm(ProjectText(base), Schema(),
                   Form({{"v.capacity", "60"}, {"v.capacity", "70"}}));
  EXPECT_FALSE(twice.text.has_value());
  EXPECT_EQ(twice.errors.count("capacity"), 1u);
}

// A file that the reader finds errors in is never rewritten from a form: no text, and a refusal
// saying why.
TEST(EditFromForm, AFileWithErrorsIsNotRewritten) {
  const std::string base = ReadBytes(kMistakes);
  FormEdit edit =
      EditFromForm(ProjectText(base), Schema(), Form({{"v.capacity", "60"}}));
  EXPECT_FALSE(edit.text.has_value());
  EXPECT_FALSE(edit.refusal.empty());
  // Unchanged, it is handed back as it is.
  EXPECT_EQ(EditFromForm(ProjectText(base), Schema(), {}).text, base);
}

// UsesCrLf holds only when every line end is CR LF: mixed ends, LF only, or no line end at all
// give false.
TEST(TextArea, KeepsTheFilesLineEnds) {
  EXPECT_TRUE(UsesCrLf("a\r\nb\r\n"));
  EXPECT_FALSE(UsesCrLf("a\r\nb\n"));
  EXPECT_FALSE(UsesCrLf("a\nb\n"));
  EXPECT_FALSE(UsesCrLf("no line end"));
  // A browser sends CR LF; a script may send LF.
  EXPECT_EQ(FromTextArea("a\r\nb\r\n", false), "a\nb\n");
  // FromTextArea turns each CR LF into LF and, when asked for CR LF, writes every LF back as CR
  // LF. A lone CR is kept as it is.
  EXPECT_EQ(FromTextArea("a\r\nb\r\n", true), "a\r\nb\r\n");
  EXPECT_EQ(FromTextArea("a\nb\n", true), "a\r\nb\r\n");
  EXPECT_EQ(FromTextArea("a\nb", false), "a\nb");
  EXPECT_EQ(FromTextArea("a\rb\r\n", false), "a\rb\n");
}

}  // namespace
}  // namespace kestrune::server
