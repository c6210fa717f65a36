/*
 * Writes a run's realisations as CSV text: a header, then a row per realisation with its rate,
 * commissioning time, make-up wells and each year's cash flow, plus every drawn quantity when the
 * log kept them. Rows collect in one string, which goes to the sink and is emptied whenever it
 * reaches kBlock bytes.
 */
#include "outputs/csv.h"

#include "outputs/number_text.h"

namespace kestrune {
namespace {

// Rows are handed on in blocks of about this many bytes.
constexpr size_t kBlock = 1 << 16;

}  // namespace

int WriteCsv(const RunResults& results, ByteSink& out) {
  const auto nyear = static_cast<int32_t>(results.figures.years.size());
  std::string text =
      "realisation,rate_of_return,commissioning_time,make_up_wells";
  for (int32_t i = 1; i <= nyear; ++i) text += ",year_" + std::to_string(i);
  const bool quantities = results.log->keep_quantities;
  if (quantities) {
    for (int q = 0; q < kQuantityCount; ++q) {
      text += ',';
      text += Describe(q).key;
    }
  }
  text += "\r\n";
  // A flush happens only after the row that crosses kBlock, so the capacity allows a full block
  // plus an overrun.
  text.reserve(kBlock + 4096);
  for (int32_t k = 1; k <= results.project.nreal; ++k) {
    text += std::to_string(k);
    text += ',';
    text += ShortestDecimal(results.outcomes.irr(k));
    text += ',';
    text += ShortestDecimal(results.log->tcom[k - 1]);
    text += ',';
    text += std::to_string(results.log->nmakeup[k - 1]);
    for (int32_t i = 1; i <= nyear; ++i) {
      text += ',';
      text += ShortestDecimal(results.outcomes.cfs(i, k));
    }
    if (quantities) {
      for (int q = 0; q < kQuantityCount; ++q) {
        text += ',';
        text += ShortestDecimal(results.log->quantities[q][k - 1]);
      }
    }
    text += "\r\n";
    if (text.size() >= kBlock) {
      if (int err = out.Write(text.data(), text.size()); err != 0) return err;
      text.clear();
    }
  }
  // This writes whatever is left after the last flush, which may be nothing.
  return out.Write(text.data(), text.size());
}

}  // namespace kestrune
