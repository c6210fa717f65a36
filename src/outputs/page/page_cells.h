// The cells of the report page's tables, the words of the figures in them,
// and the sensitivity table that more than one section shows.
#ifndef KESTRUNE_OUTPUTS_PAGE_PAGE_CELLS_H_
#define KESTRUNE_OUTPUTS_PAGE_PAGE_CELLS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/page/page_model.h"

namespace kestrune {

// A <td> (of class "num", right-aligned, when `number`) holding `text`,
// escaped.
std::string Cell(std::string_view text, bool number = true);
// The same as a <th>.
std::string HeaderCell(std::string_view text, bool number = true);

// `table` in a box of its own that scrolls sideways when the window is too
// narrow for it, so that the page itself never does.
std::string WideTable(const std::string& table);

// Decimals of the page's figures in its tables: rates of return to four
// (intervals a few thousandths wide show), money to a tenth of a million,
// levelised costs to a hundredth of a cent, years to a tenth.
inline constexpr int kRateDecimals = 4;
inline constexpr int kMoneyDecimals = 1;
inline constexpr int kCostDecimals = 4;
inline constexpr int kYearDecimals = 1;

// A figure with `decimals` decimals; minus infinity (the rate of a
// realisation without one) is "below any rate", plus infinity (a payback
// that never comes) "never".
std::string FigureText(double value, int decimals);

// "lower to upper" of figures, or "no interval" without one (or with an
// end that is not a number).
std::string IntervalText(const std::optional<Interval>& interval, int decimals);
std::string IntervalText(const QuantileData& q, int decimals);

// The well fields whose realisations the page's figures hold: 1 for a
// run, K for a study over K fields.
int64_t FieldCount(const PageData& data);

// The sentence every part with intervals ends with: for a run, that its
// intervals hold for the one well field it drew (kOneFieldSentence); for
// a study over K fields, that they are pooled over the K fields and treat
// the fields as independent clusters.
std::string IntervalsSentence(const PageData& data);
std::string IntervalsSentence(int64_t fields);

// How the interval of a share of the realisations is formed, in a few
// words: "exact binomial interval" for a run, the spread of the fields'
// own shares for a study over several fields.
std::string ShareIntervalWords(const PageData& data);

// The table, with the id `id`, of what moves a figure: for each input its
// name, what its high draws mean, its rank correlation, the figure's P50
// (with `decimals` decimals, its interval and the count) among the
// realisations in the input's lowest and in its highest tenth, and the
// swing between the two; in a box that scrolls (WideTable).
std::string SensitivityTable(const std::vector<SensitivityRow>& rows,
                             std::string_view id, int decimals);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_PAGE_CELLS_H_
