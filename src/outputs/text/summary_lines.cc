/*
 * Turns a run's analysis into the plain lines printed after the report, and a study's field
 * analysis into two lines of its own. SummaryLines puts together these lines, in this order: the
 * rates line, the line of realisations without a rate, the value and hurdle lines, and the
 * precision sentence, each only when its figures are there. Small helpers format every number: a
 * rate to four decimals with minus infinity spoken as below any rate, a share with its 95 %
 * interval, and a figure with kNever spoken as never.
 */
#include "outputs/text/summary_lines.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "economics/decision_metrics.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"
#include "outputs/text/precision_text.h"

namespace kestrune {
namespace {

// A rate of return to four decimals; "below any rate" for a realisation
// without one.
std::string Rate(double value) {
  // Only minus infinity is spoken as words; any other value, plus infinity included, goes to
  // FormatFixed.
  if (std::isinf(value) && value < 0) return "below any rate";
  return FormatFixed(value, 4);
}

// The interval carries no "95 %" of its own, because RatesLine's header states it once for all
// three quantiles.
std::string QuantileWords(const char* name, const QuantileFigure& q) {
  std::string text = std::string(name) + " " + Rate(q.value);
  if (q.interval) {
    text +=
        " (" + Rate(q.interval->lower) + " to " + Rate(q.interval->upper) + ")";
  }
  return text;
}

// "2.7 %, 95 % 2.3 to 3.2 %".
std::string ShareWords(const Proportion& p) {
  // The lower end is written as bare digits so the unit appears only once: 120 of 1000 reads "12
  // %, 95 % 10 to 14 %".
  return PercentText(p.share) + ", 95 % " + PercentDigits(p.lower) + " to " +
         PercentText(p.upper);
}

// A figure to `decimals`, with its interval when it has one: "58.3 (95 %
// 55.1 to 61.0)"; a payback that never comes is "never".
std::string FigureWords(const QuantileFigure& q, int decimals) {
  auto text = [decimals](double v) {
    return v == kNever ? std::string("never") : FormatFixed(v, decimals);
  };
  std::string words = text(q.value);
  if (q.interval) {
    words += " (95 % " + text(q.interval->lower) + " to " +
             text(q.interval->upper) + ")";
  }
  return words;
}

std::string RatesLine(const RunAnalysis& a, const ReportFigures* report) {
  // A field count of 0 or 1 adds nothing, so a single-field run's line does not mention fields.
  const std::string of_fields =
      a.precision.fields > 1
          ? " in " + FormatCount(static_cast<int64_t>(a.precision.fields)) +
                " well fields"
          : "";
  // The header promises intervals whenever P50 has one, while P90 and P10 each show theirs only
  // when they have it.
  std::string rates = "Rate of return, sample quantiles of " +
                      RealisationsText(a.realisations) + of_fields +
                      (a.rates.p50.interval ? " with 95 % intervals: " : ": ") +
                      QuantileWords("P90", a.rates.p90) + ", " +
                      QuantileWords("P50", a.rates.p50) + ", " +
                      QuantileWords("P10", a.rates.p10) + ".";
  // The report's figures are added only for a positive class width, so a null report or a zero
  // width leaves the line as it is.
  if (report != nullptr && report->width > 0) {
    rates += " The report's " + FormatFixed(report->p90, 3) + " " +
             FormatFixed(report->p50, 3) + " " + FormatFixed(report->p10, 3) +
             " are interpolated in its classes, about half a class lower.";
  }
  return rates;
}

std::string NoRateLine(const RunAnalysis& a) {
  return FormatCount(a.no_rate.count) + " of " +
         RealisationsText(a.realisations) + " (" + ShareWords(a.no_rate) +
         ") have no rate of return in the interval: counted as below any "
         "rate.";
}

std::string ValueLine(const DecisionFigures& d) {
  std::string line =
      "NPV at " + PercentText(d.discount_rate) + ": P50 " +
      FigureWords(d.npv.quantiles.p50, 1) +
      " million USD; P(NPV < 0) = " + ShareWords(d.npv_below_zero) + ".";
  // When no realisation is counted for the levelised cost, that sentence is left out.
  if (d.levelised_cost.counted > 0) {
    line += " Levelised cost: P50 " +
            FigureWords(d.levelised_cost.quantiles.p50, 4) + " USD/kWh.";
  }
  line += " Payback: P50 " + FigureWords(d.payback.quantiles.p50, 1) +
          " years from the start; never in " +
          PercentText(d.never_paid_back.share) + ".";
  return line;
}

std::string HurdleLine(const DecisionFigures& d) {
  std::string line = "P(rate of return < " + PercentText(d.hurdle) +
                     ") = " + ShareWords(d.below_hurdle) +
                     ". The worst tenth of the realisations averages ";
  if (d.rate_shortfall) {
    line +=
        "a rate of return of " + FormatFixed(*d.rate_shortfall, 4) + " and ";
  }
  line += "an NPV of " + FormatFixed(d.npv_shortfall, 1) +
          " million USD. All money of the day (nominal).";
  return line;
}

// "38 % of the variance of the rate of return lies between the fields".
std::string SplitWords(const std::optional<VarianceSplit>& split,
                       const char* figure) {
  if (!split)
    return std::string("the share of ") + figure +
           "'s variance between the fields cannot be told";
  return PercentText(split->share) + " of the variance of " + figure +
         " lies between the fields";
}

}  // namespace

// No rows give no lines. The per-field count of realisations comes from the first row only. The
// wells read as one number when every row has the same count, otherwise as the least to the most,
// such as 12 to 15.
std::vector<std::string> FieldLines(const FieldsAnalysis& f) {
  if (f.rows.empty()) return {};
  int32_t fewest = f.rows.front().production_wells, most = fewest;
  double lowest = f.rows.front().p50.value, highest = lowest;
  for (const FieldRow& row : f.rows) {
    fewest = std::min(fewest, row.production_wells);
    most = std::max(most, row.production_wells);
    lowest = std::min(lowest, row.p50.value);
    highest = std::max(highest, row.p50.value);
  }
  std::string line =
      "Well fields: " + FormatCount(static_cast<int64_t>(f.rows.size())) +
      ", each followed by " + RealisationsText(f.rows.front().realisations) +
      "; " +
      (fewest == most
           ? std::to_string(fewest)
           : std::to_string(fewest) + " to " + std::to_string(most)) +
      " production wells; the fields' own P50s of the rate of return from " +
      Rate(lowest) + " to " + Rate(highest) + ".";
  std::string split = SplitWords(f.rate_split, "the rate of return");
  // Capitalises the first character, so "the share ..." becomes "The share ..." while a leading
  // digit stays as it is. The cast to unsigned char keeps std::toupper defined for any byte, and
  // SplitWords never returns an empty string.
  split[0] =
      static_cast<char>(std::toupper(static_cast<unsigned char>(split[0])));
  // The rate split is always spoken, as cannot be told when it is absent; the NPV split is spoken
  // only when present.
  if (f.npv_split) split += "; " + SplitWords(f.npv_split, "NPV");
  return {line, split + "."};
}

std::vector<std::string> SummaryLines(const RunAnalysis& a,
                                      const ReportFigures* report) {
  std::vector<std::string> lines;
  // A run whose rates have no order gets no lines at all, not even the precision sentence.
  if (!a.ranked) return lines;
  lines.push_back(RatesLine(a, report));
  if (a.no_rate.count > 0) lines.push_back(NoRateLine(a));
  if (a.decision) {
    lines.push_back(ValueLine(*a.decision));
    lines.push_back(HurdleLine(*a.decision));
  }
  // Ascii turns the sentence's ± into "+/-", as the tests expect. The fields sentence follows only
  // when P50 has a half-width.
  std::string precision =
      Ascii(PrecisionSentence(WordsOf(a.precision, a.realisations)));
  if (a.precision.p50_half_width) {
    precision += " " + FieldsSentence(a.precision.fields);
  }
  lines.push_back(precision);
  return lines;
}

}  // namespace kestrune
