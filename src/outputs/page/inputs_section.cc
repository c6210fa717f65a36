/*
 * Writes the inputs section of the page. Without inputs it writes nothing. Otherwise it writes a
 * heading, then a paragraph that quotes the project's title line and says whether the command line
 * changed any value, then a table with one header row per group followed by one row per quantity.
 * AnyChanged is checked once, and that one answer decides both the sentence and whether the table
 * has a fifth column, so the header, every group row and every quantity row agree on the number of
 * cells. All text goes through EscapeText, directly or through the page_cells helpers.
 */
#include "outputs/page/inputs_section.h"

#include <algorithm>
#include <cctype>

#include "outputs/page/page_cells.h"
#include "outputs/page/svg.h"

namespace kestrune {

const char kChangedMark[] = "\u25cf";

namespace {

// True as soon as any row of any group holds the file's earlier value; a single such row adds the
// change column to every row.
bool AnyChanged(const InputsData& inputs) {
  return std::any_of(
      inputs.groups.begin(), inputs.groups.end(), [](const InputGroup& g) {
        return std::any_of(g.rows.begin(), g.rows.end(),
                           [](const InputRow& r) { return r.was.has_value(); });
      });
}

// "run settings" as a heading: "Run settings".
std::string Capitalised(std::string text) {
  // An empty name stays empty; the cast to unsigned char keeps toupper from seeing a negative
  // char.
  if (!text.empty()) {
    text[0] =
        static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  }
  return text;
}

std::string Row(const InputRow& row, bool changes) {
  std::string value = EscapeText(row.value);
  // The value is escaped before the strong tags are added, so only the page's own markup is left
  // unescaped.
  if (row.was) value = "<strong>" + value + "</strong>";
  // The name heads its row, and so is never broken within; nor is a word
  // of the unit (the page's cells otherwise break anywhere to fit).
  std::string text =
      "<tr>" + HeaderCell(row.name, false) + Cell(row.meaning, false) +
      "<td style=\"overflow-wrap: normal\">" + EscapeText(row.unit) +
      "</td><td class=\"num\">" + value + "</td>";
  if (changes) {
    // An unchanged row still gets an empty cell, so that every row has five cells when the column
    // is shown.
    text += Cell(
        row.was ? std::string(kChangedMark) + " changed; was " + *row.was : "",
        false);
  }
  return text + "</tr>\n";
}

}  // namespace

void InputsSection(const PageData& data, std::string& page) {
  if (!data.inputs) return;
  const InputsData& inputs = *data.inputs;
  const bool changes = AnyChanged(inputs);
  page +=
      "<section id=\"inputs\">\n<h2>Inputs</h2>\n<p>" +
      EscapeText("The project file's title line: \u201c" + inputs.title +
                 "\u201d. Every quantity as this run used it, in the "
                 "units of the project file and as the file would hold "
                 "it (a triple: mean - 1 sd, mean, mean + 1 sd). ") +
      EscapeText(changes ? std::string("Values the command line changed "
                                       "(--set, --deterministic) are in bold "
                                       "and marked ") +
                               kChangedMark +
                               ", with the value the project file holds."
                         : "The command line changed none of them.") +
      "</p>\n";
  // The group header spans the whole table: 5 columns with changes, 4 without.
  const int columns = changes ? 5 : 4;
  std::string table = "<table id=\"table-inputs\">\n<tr>" +
                      HeaderCell("Quantity", false) +
                      HeaderCell("What it is", false) +
                      HeaderCell("Unit", false) + HeaderCell("Value as run");
  // The header of the change column appears only when at least one row was changed, matching the
  // cells that Row adds.
  if (changes) table += HeaderCell("Command line", false);
  table += "</tr>\n";
  for (const InputGroup& group : inputs.groups) {
    table += "<tr><th colspan=\"" + std::to_string(columns) + "\">" +
             EscapeText(Capitalised(group.name)) + "</th></tr>\n";
    for (const InputRow& row : group.rows) table += Row(row, changes);
  }
  page += WideTable(table + "</table>\n") + "</section>\n";
}

}  // namespace kestrune
