/*
 * Builds the run CSV a row at a time and provides the block-flushing and unit-naming helpers. The
 * header's columns depend on the log: a field column when there are several fields, metric columns
 * when metrics were kept, a cash-flow column per year up to the longest realisation, and a
 * key_unit column per drawn quantity. CsvRow fills its cells in exactly that order. WriteCsv
 * numbers runs as fields from 1 and writes only completed realisations.
 */
#include "outputs/data/csv.h"

#include <cmath>

#include "model/drawn_quantities.h"
#include "outputs/text/number_text.h"

namespace kestrune {
int WriteFullBlock(std::string& text, ByteSink& out) {
  // Below a block nothing is written. At or above it the whole text goes out and is cleared even
  // if the write fails, and the error is returned.
  if (text.size() < kCsvBlock) return 0;
  const int err = out.Write(text.data(), text.size());
  text.clear();
  return err;
}

std::string UnitKey(const char* unit) {
  std::string key;
  for (const char* c = unit; *c != '\0'; ++c) {
    if (*c == ' ') {
      key += '_';
    } else {
      key += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
  }
  // "million usd" is written the short way.
  if (key.rfind("million_usd", 0) == 0) key.replace(0, 11, "musd");
  // Spaces become underscores and capitals become lower case, so "million USD" first becomes
  // "million_usd" and then its leading part turns into "musd".
  return key;
}

std::string CsvHeader(const StudyResults& results) {
  const RealisationLog& log = results.run().log;
  std::string text = results.several_fields() ? "field," : "";
  text +=
      "realisation,rate_of_return_per_year,commissioning_time_years,"
      "make_up_wells,years";
  if (log.keep_metrics) {
    text +=
        ",npv_musd,levelised_cost_usd_per_kwh,payback_years,"
        "discounted_payback_years,energy_mwh";
  }
  for (int32_t i = 1; i <= results.analysis().longest_year; ++i) {
    text += ",year_" + std::to_string(i) + "_musd";
  }
  if (log.keep_quantities) {
    for (int q = 0; q < kQuantityCount; ++q) {
      text += ',';
      text += Describe(q).key;
      text += '_';
      text += UnitKey(Describe(q).unit);
    }
  }
  return text + "\r\n";
}

std::string CsvRow(const StudyResults& results, const ProjectRun& run,
                   int32_t field, int32_t k) {
  const RealisationLog& log = run.log;
  const Outcomes& outcomes = run.outcomes;
  std::string text =
      results.several_fields() ? std::to_string(field) + "," : "";
  text += std::to_string(k);
  text += ',';
  // A realisation without a rate gets an empty cell.
  if (outcomes.irr(k) != kNoRate) text += ShortestDecimal(outcomes.irr(k));
  text += ',';
  text += ShortestDecimal(log.tcom[k - 1]);
  text += ',';
  text += std::to_string(log.nmakeup[k - 1]);
  text += ',';
  const int32_t own = log.nyear[k - 1];
  text += std::to_string(own);
  if (log.keep_metrics) {
    // A payback that never comes, or a cost without energy, is empty.
    for (double v :
         {log.npv[k - 1], log.levelised_cost[k - 1], log.payback[k - 1],
          log.discounted_payback[k - 1], log.energy_mwh[k - 1]}) {
      text += ',';
      if (std::isfinite(v)) text += ShortestDecimal(v);
    }
  }
  for (int32_t i = 1; i <= results.analysis().longest_year; ++i) {
    text += ',';
    // Years past the realisation's own count stay empty. With a longest of 30 years, a 25-year
    // realisation leaves cells 26 to 30 blank and still lines up with the header.
    if (i <= own) text += ShortestDecimal(outcomes.cfs(i, k));
  }
  if (log.keep_quantities) {
    for (int q = 0; q < kQuantityCount; ++q) {
      text += ',';
      text += ShortestDecimal(log.quantities[q][k - 1]);
    }
  }
  return text + "\r\n";
}

int WriteCsv(const StudyResults& results, ByteSink& out) {
  std::string text = CsvHeader(results);
  text.reserve(kCsvBlock + 4096);
  int32_t field = 0;
  for (const ProjectRun* run : results.runs()) {
    ++field;
    for (int32_t k = 1; k <= run->end.completed; ++k) {
      text += CsvRow(results, *run, field, k);
      if (int err = WriteFullBlock(text, out); err != 0) return err;
    }
  }
  return out.Write(text.data(), text.size());
}

}  // namespace kestrune
