/*
 * Formats a comparison of alternatives as CSV in one of two layouts. The summary layout builds a
 * header and a row per alternative from its analysis figures and its comparison with the first
 * alternative, then writes everything in one call. The per-realisation layout walks each
 * alternative, each of its field runs and each completed realisation, adding differences from the
 * first alternative's same field and realisation when the two are paired. It hands the text on a
 * block at a time through WriteFullBlock. Throughout, a missing or non-finite figure becomes an
 * empty cell.
 */
#include "outputs/data/comparison_csv.h"

#include <cmath>
#include <string>

#include "outputs/data/csv.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// A figure of a CSV row: empty when it does not exist.
std::string Cell(double value) {
  return std::isfinite(value) ? ShortestDecimal(value) : "";
}

// A rate of return, a single-precision result held in double: its shortest
// decimal as a single.
std::string RateCell(double value) {
  // Narrowing to single precision first gives the shortest text that reads back to the single. For
  // example, it writes 0.12 rather than the long expansion of 0.12f held as a double.
  return std::isfinite(value) ? ShortestDecimal(static_cast<float>(value)) : "";
}

// A field of text, quoted when it holds a comma, a quote or a line end.
std::string TextCell(const std::string& text) {
  // Text without a comma, quote or line end is written bare. Otherwise each quote is doubled and
  // the whole is wrapped in quotes, so a"b,c becomes "a""b,c".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string AlternativeHeader() {
  return "alternative,project,paired_with_first,production_wells,"
         "rate_of_return_p90,rate_of_return_p50,rate_of_return_p50_lower,"
         "rate_of_return_p50_upper,rate_of_return_p10,without_rate_share,"
         "npv_p50_musd,npv_below_zero_share,levelised_cost_p50_usd_per_kwh,"
         "payback_p50_years,below_hurdle_share,rate_difference_mean,"
         "rate_difference_p50,rate_better_share,npv_difference_mean_musd,"
         "npv_difference_p50_musd,npv_better_share\r\n";
}

std::string AlternativeRow(const ComparisonResults& r, std::size_t i) {
  const ComparedAlternative& alt = r.alternatives[i];
  const RunAnalysis& a = alt.results.analysis();
  std::string row =
      TextCell(alt.name) + "," + TextCell(alt.results.project_path) + ",";
  // The first alternative has no comparison, so its paired cell stays empty.
  const AlternativeComparison* c = i > 0 ? &r.comparisons[i - 1] : nullptr;
  if (c != nullptr) row += c->pairing.paired ? "yes" : "no";
  row += "," + std::to_string(alt.results.run().field.nprod);
  const double nan = std::nan("");
  const RateFigures& q = a.rates;
  const bool ranked = a.ranked;
  const auto& i50 = q.p50.interval;
  // Rate quantiles are written only when the analysis is ranked, and the P50's bounds only when it
  // also has an interval.
  for (double v :
       {ranked ? q.p90.value : nan, ranked ? q.p50.value : nan,
        ranked && i50 ? i50->lower : nan, ranked && i50 ? i50->upper : nan,
        ranked ? q.p10.value : nan}) {
    row += "," + RateCell(v);
  }
  row += "," + Cell(a.no_rate.share);
  const DecisionFigures* d = a.decision ? &*a.decision : nullptr;
  for (double v :
       {d ? d->npv.quantiles.p50.value : nan, d ? d->npv_below_zero.share : nan,
        d && d->levelised_cost.counted > 0
            ? d->levelised_cost.quantiles.p50.value
            : nan,
        d ? d->payback.quantiles.p50.value : nan,  // empty: never
        d ? d->below_hurdle.share : nan}) {
    row += "," + Cell(v);
  }
  // Each compared figure takes three cells. Without a comparison, the leading comma plus ",,"
  // leaves all three empty. The P50 of differences needs a paired difference with at least one
  // counted value, and the better share needs `better` to be present.
  auto against = [&](const Difference* diff) {
    if (diff == nullptr) return std::string(",,");
    return Cell(diff->mean) + "," +
           (diff->paired && diff->counted > 0 ? Cell(diff->quantiles.p50.value)
                                              : std::string()) +
           "," + (diff->better ? Cell(diff->better->share) : std::string());
  };
  row += "," + against(c ? &c->rate : nullptr);
  row += "," + against(c && c->npv ? &*c->npv : nullptr);
  return row + "\r\n";
}

}  // namespace

int WriteComparisonCsv(const ComparisonResults& r, bool per_realisation,
                       ByteSink& out) {
  std::string text;
  if (!per_realisation) {
    text = AlternativeHeader();
    for (std::size_t i = 0; i < r.alternatives.size(); ++i) {
      text += AlternativeRow(r, i);
    }
    return out.Write(text.data(), text.size());
  }
  text =
      "alternative,field,realisation,rate_of_return_per_year,npv_musd,"
      "levelised_cost_usd_per_kwh,payback_years,discounted_payback_years,"
      "rate_difference_per_year,npv_difference_musd\r\n";
  // Differences read the first alternative's run with the same field index, so an alternative must
  // not have more field runs than the first.
  const std::vector<const ProjectRun*> firsts =
      r.alternatives.front().results.runs();
  for (std::size_t i = 0; i < r.alternatives.size(); ++i) {
    const ComparedAlternative& alt = r.alternatives[i];
    const std::string name = TextCell(alt.name);
    // Against the first, realisation by realisation, when paired.
    const bool paired = i > 0 && r.comparisons[i - 1].pairing.paired;
    const std::vector<const ProjectRun*> runs = alt.results.runs();
    for (std::size_t f = 0; f < runs.size(); ++f) {
      const ProjectRun& run = *runs[f];
      const RealisationLog& log = run.log;
      for (int32_t k = 1; k <= run.end.completed; ++k) {
        const float rate = run.outcomes.irr(k);
        // An infinite rate is written as an empty cell.
        text += name + "," + std::to_string(f + 1) + "," + std::to_string(k) +
                "," + (std::isinf(rate) ? "" : ShortestDecimal(rate));
        for (const std::vector<double>* v :
             {&log.npv, &log.levelised_cost, &log.payback,
              &log.discounted_payback}) {
          text += ",";
          // A metric log may hold fewer entries than the completed count; the cells past its end
          // stay empty.
          if (static_cast<std::size_t>(k) <= v->size()) {
            text += Cell((*v)[k - 1]);
          }
        }
        text += ",";
        if (paired) {
          const ProjectRun& first = *firsts[f];
          const float a = first.outcomes.irr(k);
          // The rate difference is taken in double from the two singles, and only when neither
          // rate is infinite.
          if (!std::isinf(a) && !std::isinf(rate)) {
            text += Cell(double{rate} - double{a});
          }
          text += ",";
          if (static_cast<std::size_t>(k) <= log.npv.size() &&
              static_cast<std::size_t>(k) <= first.log.npv.size()) {
            text += Cell(log.npv[k - 1] - first.log.npv[k - 1]);
          }
        } else {
          // An unpaired row still gets both difference columns, left empty, so every row has the
          // header's column count.
          text += ",";
        }
        text += "\r\n";
        // Text is written only once it reaches kCsvBlock bytes; the remainder goes out after the
        // loops.
        if (int err = WriteFullBlock(text, out); err != 0) return err;
      }
    }
  }
  return out.Write(text.data(), text.size());
}

}  // namespace kestrune
