/*
 * Builds the report page's section on a study over several well fields, appending HTML to the
 * caller's page string. FieldsSection does nothing unless d.fields is set. Otherwise it writes an
 * intro paragraph, then the table of fields with a pooled row from FieldsTable, then the P50
 * chart. It follows with one paragraph of variance sentences: the rate of return always, NPV only
 * with decision figures. It ends with a note on fields whose random streams overlapped.
 * VarianceSentence turns an optional VarianceShare into words and is also used outside this
 * section.
 */
#include "outputs/page/fields_section.h"

#include <cmath>

#include "outputs/page/charts/chart_kit.h"
#include "outputs/page/charts/field_p50_chart.h"
#include "outputs/page/page_cells.h"
#include "outputs/page/svg.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// Reads d.fields without checking it, so it may only be called after FieldsSection has found the
// fields present.
void FieldsTable(const PageData& d, std::string& page) {
  std::string table =
      "<table id=\"table-fields\">\n<tr>" + HeaderCell("Field") +
      HeaderCell("Seed") + HeaderCell("Production wells") +
      HeaderCell("Output, MW") + HeaderCell("Brine, t/h") +
      HeaderCell("Reinjection wells") + HeaderCell("Realisations") +
      HeaderCell("P50") + HeaderCell("95 % interval") + "</tr>\n";
  // One row per field, in the order of d.fields->rows; the P50 and its interval are the field's
  // own, from its realisations alone.
  for (const FieldData& f : d.fields->rows) {
    table +=
        "<tr>" + Cell(std::to_string(f.field)) + Cell(std::to_string(f.seed)) +
        Cell(std::to_string(f.production_wells)) +
        Cell(ReportNumber(f.output_mw, 1)) + Cell(ReportNumber(f.brine, 1)) +
        Cell(std::to_string(f.reinjection_wells)) +
        Cell(FormatCount(f.realisations)) +
        Cell(FigureText(f.p50.value, kRateDecimals)) +
        Cell(IntervalText(f.p50, kRateDecimals)) + "</tr>\n";
  }
  // d.rates is written in the order of the P90, P50, P10 columns of the thresholds table, so index
  // 1 is the pooled P50.
  const QuantileData& pooled = d.rates[1];
  // Five empty cells keep the seed, wells, MW, brine and reinjection columns aligned; the
  // realisations cell is the total over all fields, not a per-field count.
  table += "<tr>" + HeaderCell("All fields pooled", false) + Cell("") +
           Cell("") + Cell("") + Cell("") + Cell("") +
           Cell(FormatCount(d.realisations)) +
           Cell(FigureText(pooled.value, kRateDecimals)) +
           Cell(IntervalText(pooled, kRateDecimals)) + "</tr>\n";
  page += WideTable(table + "</table>\n");
}

}  // namespace

std::string VarianceSentence(const std::string& figure,
                             const std::optional<VarianceShare>& split,
                             int64_t fields, int64_t realisations) {
  // A missing split, or a share or design effect that is NaN or infinite, gives the "cannot be
  // told" sentence instead of percentages built from them.
  if (!split || !std::isfinite(split->share) ||
      !std::isfinite(split->design_effect)) {
    return "How the variance of " + figure +
           " splits between the well fields cannot be told (every value "
           "the same, or one that is not a finite number).";
  }
  // The between and within shares always add to one: a share of 0.25 prints as "25 %" between and
  // "75 %" within.
  std::string text = "Of the variance of " + figure + ", " +
                     PercentText(split->share) + " lies between the " +
                     std::to_string(fields) + " well fields and " +
                     PercentText(1 - split->share) +
                     " within them (one-way analysis of variance)";
  // The worth clause divides by the design effect, so zero or a negative value skips it. For
  // example, 900 realisations with a design effect of 75.8 give 900 / 75.8 ≈ 11.9, printed to two
  // significant digits as "12".
  if (split->design_effect > 0) {
    const double worth =
        static_cast<double>(realisations) / split->design_effect;
    text += "; for its mean the " + RealisationsText(realisations) +
            " are worth about " + FormatSignificant(worth, 2) +
            " independent ones (design effect " +
            FormatSignificant(split->design_effect, 3) + ")";
  }
  return text + ".";
}

void FieldsSection(const PageData& d, std::string& page) {
  // An early return leaves the page untouched for a run of one well field.
  if (!d.fields) return;
  const FieldsData& fields = *d.fields;
  const int64_t k = FieldCount(d);
  page +=
      "<section id=\"well-fields\">\n<h2>Well fields</h2>\n<p>" +
      EscapeText(
          "The study drew " + std::to_string(k) +
          " well fields, each sized once from a random stream of its own and "
          "followed by " +
          RealisationsText(fields.realisations_per_field) +
          " of the project; every realisation weighs the same in the pooled "
          "figures. A field's seed runs that field again alone. Each field's "
          "P50 interval comes from its own realisations and holds for that "
          "field; the pooled P50's treats the fields as independent "
          "clusters.") +
      "</p>\n";
  FieldsTable(d, page);
  page += "<div class=\"keep\">\n<h3>P50 against production wells</h3>\n" +
          FieldP50Chart(d) + "</div>\n";
  // The paragraph is opened here and closed only after the optional NPV sentence, so both
  // sentences share one paragraph.
  page +=
      "<p>" + EscapeText(VarianceSentence(
                  "the rate of return", fields.rate_split, k, d.realisations));
  // NPV exists only when the run has decision figures; without them no NPV sentence is written.
  if (d.decision) {
    page += " " + EscapeText(VarianceSentence("NPV", fields.npv_split, k,
                                              d.realisations));
  }
  page += "</p>\n";
  if (!fields.overlapping.empty()) {
    // The field numbers are joined with ", ", so {2, 3} reads "fields 2, 3".
    std::string names;
    for (size_t i = 0; i < fields.overlapping.size(); ++i) {
      if (i > 0) names += ", ";
      names += std::to_string(fields.overlapping[i]);
    }
    // A single overlapping field switches the wording to the singular "random stream of field".
    const bool one = fields.overlapping.size() == 1;
    page += ChartNote(
        std::string(one ? "The random stream of field "
                        : "The random streams of fields ") +
        names +
        " took more generator steps than the spacing between the fields' "
        "streams, and so ran into the next field's: those fields are not "
        "independent of each other. Fewer realisations per field, or fewer "
        "fields, keep them apart.");
  }
  page += "</section>\n";
}

}  // namespace kestrune
