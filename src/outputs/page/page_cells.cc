/*
 * Builds the cells and the figure words used by the page's tables. Every text that goes into a
 * cell is escaped. Figures are formatted with FormatFixed, except that infinities become words.
 * Intervals and shares are described differently depending on whether the page holds several well
 * fields. SensitivityTable puts these pieces together into a six-column table inside a WideTable
 * box.
 */
#include "outputs/page/page_cells.h"

#include <cmath>

#include "outputs/page/svg.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"
#include "outputs/text/precision_text.h"

namespace kestrune {

std::string Cell(std::string_view text, bool number) {
  return std::string(number ? "<td class=\"num\">" : "<td>") +
         EscapeText(text) + "</td>";
}

std::string HeaderCell(std::string_view text, bool number) {
  return std::string(number ? "<th class=\"num\">" : "<th>") +
         EscapeText(text) + "</th>";
}

std::string WideTable(const std::string& table) {
  return "<div class=\"wide\">\n" + table + "</div>\n";
}

std::string FigureText(double value, int decimals) {
  // Only the two infinities become words, chosen by sign; NaN is not caught here and goes on to
  // FormatFixed.
  if (std::isinf(value)) return value < 0 ? "below any rate" : "never";
  return FormatFixed(value, decimals);
}

std::string IntervalText(const std::optional<Interval>& interval,
                         int decimals) {
  // If either end is NaN, the whole interval reads "no interval"; an infinite end goes through
  // FigureText, so {24.5, +inf} with 1 decimal reads "24.5 to never".
  if (!interval || std::isnan(interval->lower) || std::isnan(interval->upper)) {
    return "no interval";
  }
  return FigureText(interval->lower, decimals) + " to " +
         FigureText(interval->upper, decimals);
}

std::string IntervalText(const QuantileData& q, int decimals) {
  return IntervalText(q.interval, decimals);
}

int64_t FieldCount(const PageData& data) {
  // Without fields this is 1; otherwise it is the number of field rows, for example 3 for a study
  // over three fields.
  return data.fields ? static_cast<int64_t>(data.fields->rows.size()) : 1;
}

std::string IntervalsSentence(const PageData& data) {
  return IntervalsSentence(FieldCount(data));
}

std::string IntervalsSentence(int64_t fields) {
  // Zero or one field gives the one-field sentence; 3 gives "pooled over the 3 well fields".
  if (fields <= 1) return kOneFieldSentence;
  return "The intervals are pooled over the " + std::to_string(fields) +
         " well fields of this study and treat the fields as independent "
         "clusters of realisations.";
}

std::string ShareIntervalWords(const PageData& data) {
  if (!data.fields) return "exact binomial interval";
  return "interval from the spread of the fields' own shares";
}

namespace {

std::string GroupText(int64_t count, const QuantileData& p50, int decimals) {
  return FigureText(p50.value, decimals) + " (" + IntervalText(p50, decimals) +
         "; " + FormatCount(count) + ")";
}

}  // namespace

std::string SensitivityTable(const std::vector<SensitivityRow>& rows,
                             std::string_view id, int decimals) {
  // The id is escaped too, since it goes into an attribute.
  std::string table = "<table id=\"" + EscapeText(id) + "\">\n<tr>" +
                      HeaderCell("Input", false) +
                      HeaderCell("High draws", false) +
                      HeaderCell("Rank correlation") +
                      HeaderCell("Lowest tenth: P50 (95 %; realisations)") +
                      HeaderCell("Highest tenth: P50 (95 %; realisations)") +
                      HeaderCell("Swing") + "</tr>\n";
  for (const SensitivityRow& row : rows) {
    // An input without a correlation reads "constant"; without groups, the two group cells and the
    // swing cell stay empty, so every row keeps six cells.
    std::string correlation = "constant";
    if (row.correlation) correlation = SignedNumber(*row.correlation, 2);
    std::string low, high, swing;
    if (row.groups) {
      low = GroupText(row.groups->low_count, row.groups->low_p50, decimals);
      high = GroupText(row.groups->high_count, row.groups->high_p50, decimals);
      // The swing comes from the groups' swing() and is written with its sign, at the same
      // decimals as the P50s.
      swing = SignedNumber(row.groups->swing(), decimals);
    }
    table += "<tr>" + Cell(row.name, false) + Cell(row.high, false) +
             Cell(correlation) + Cell(low, false) + Cell(high, false) +
             Cell(swing) + "</tr>\n";
  }
  return WideTable(table + "</table>\n");
}

}  // namespace kestrune
