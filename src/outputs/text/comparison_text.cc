/*
 * Writes the plain-text comparison of alternatives. It produces a heading line, then a table with
 * one column per alternative, then a paragraph per comparison of an alternative with the first,
 * then a line per later alternative on the inputs where it differs from the first. TableLines
 * builds the table through Table, whose Row calls a cell function once per alternative, in order.
 * Rows that no alternative has a figure for are left out. ComparisonLines pairs comparisons[i]
 * with alternatives[i + 1], so the comparisons must follow the order of the alternatives after the
 * first.
 */
#include "outputs/text/comparison_text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "economics/decision_metrics.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

constexpr std::size_t kLabelWidth = 30;
constexpr std::size_t kMinColumnWidth = 14;

std::string Rate(double value) {
  // Negative infinity, a realisation without a rate, is written "none" in the table.
  if (std::isinf(value) && value < 0) return "none";
  return FormatFixed(value, 4);
}

std::string ShareWords(const Proportion& p) {
  return PercentText(p.share) + " (95 % " + PercentDigits(p.lower) + " to " +
         PercentText(p.upper) + ")";
}

std::string Figure(double value, int decimals) {
  // kNever is tested before finiteness; any other non-finite value becomes a dash.
  if (value == kNever) return "never";
  if (!std::isfinite(value)) return "-";
  return FormatFixed(value, decimals);
}

std::string PadLeft(const std::string& text, std::size_t width) {
  // Text already at or past the width is returned whole, never cut.
  return text.size() >= width ? text
                              : std::string(width - text.size(), ' ') + text;
}

std::string PadRight(const std::string& text, std::size_t width) {
  return text.size() >= width ? text
                              : text + std::string(width - text.size(), ' ');
}

// The table: a row is a label and one cell per alternative. Each column
// is as wide as its widest cell or name, two blanks apart, and at least
// kMinColumnWidth.
class Table {
 public:
  explicit Table(const ComparisonResults& r) : r_(r) {
    std::vector<std::string> names;
    for (const ComparedAlternative& a : r.alternatives) names.push_back(a.name);
    // The first row holds the alternatives' names under an empty label, so the names widen their
    // columns like any other cell.
    rows_.push_back({"", names});
  }

  void Row(const std::string& label,
           const std::function<std::string(const StudyResults&)>& cell) {
    std::vector<std::string> cells;
    // cell is called at once for each alternative, so a lambda may capture locals by reference for
    // the length of the call.
    for (const ComparedAlternative& a : r_.alternatives) {
      cells.push_back(cell(a.results));
    }
    rows_.push_back({label, cells});
  }

  std::vector<std::string> lines() const {
    // Columns start at kMinColumnWidth, and each is widened to its widest cell plus two blanks.
    // For example, the 16-character cell "0.1113 to 0.1149" makes its column 18 wide.
    std::vector<std::size_t> widths(r_.alternatives.size(), kMinColumnWidth);
    for (const auto& [label, cells] : rows_) {
      for (std::size_t i = 0; i < cells.size(); ++i) {
        widths[i] = std::max(widths[i], cells[i].size() + 2);
      }
    }
    std::vector<std::string> lines;
    for (const auto& [label, cells] : rows_) {
      // A label longer than kLabelWidth is kept whole and pushes its row's cells to the right.
      std::string line = PadRight(label, kLabelWidth);
      for (std::size_t i = 0; i < cells.size(); ++i) {
        line += PadLeft(cells[i], widths[i]);
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

 private:
  // Held by reference, so a Table must not outlive the results it was made from.
  const ComparisonResults& r_;
  std::vector<std::pair<std::string, std::vector<std::string>>> rows_;
};

// A figure of the well field: the one field's, or the least and the most
// over several fields.
template <typename Get>
std::string FieldCell(const StudyResults& r, Get get, int decimals) {
  // The first run's figure seeds low and high, and the loop then covers every run in runs(). Equal
  // ends give one number; otherwise a range such as "5 to 7" wells.
  double low = get(r.run().field);
  double high = low;
  for (const ProjectRun* run : r.runs()) {
    low = std::min(low, get(run->field));
    high = std::max(high, get(run->field));
  }
  if (low == high) return FormatFixed(low, decimals);
  return FormatFixed(low, decimals) + " to " + FormatFixed(high, decimals);
}

std::vector<std::string> TableLines(const ComparisonResults& r) {
  Table t(r);
  t.Row("Production wells", [](const StudyResults& x) {
    return FieldCell(
        x, [](const WellField& f) { return double(f.nprod); }, 0);
  });
  t.Row("Their output, MW", [](const StudyResults& x) {
    return FieldCell(
        x, [](const WellField& f) { return double(f.totmw); }, 1);
  });
  const char* names[3] = {"Rate of return P90", "Rate of return P50",
                          "Rate of return P10"};
  // q selects P90, P50 and P10 in that order, and the P50 interval row is inserted right after the
  // P50 row.
  for (int q = 0; q < 3; ++q) {
    t.Row(names[q], [q](const StudyResults& x) {
      const RateFigures& f = x.analysis().rates;
      // Every path returns std::string, because a lambda with several returns needs one deduced
      // type.
      if (!x.analysis().ranked) return std::string("-");
      return Rate(q == 0 ? f.p90.value : q == 1 ? f.p50.value : f.p10.value);
    });
    if (q != 1) continue;
    t.Row("  P50's 95 % interval", [](const StudyResults& x) {
      const auto& i = x.analysis().rates.p50.interval;
      if (!x.analysis().ranked || !i) return std::string("-");
      return Rate(i->lower) + " to " + Rate(i->upper);
    });
  }
  // The row on realisations without a rate is shown only when some alternative has one. Every
  // alternative then shows its share, zeros included.
  bool any_without = false;
  for (const ComparedAlternative& a : r.alternatives) {
    any_without |= a.results.analysis().no_rate.count > 0;
  }
  if (any_without) {
    t.Row("Without a rate of return", [](const StudyResults& x) {
      return PercentText(x.analysis().no_rate.share);
    });
  }
  // The decision rows appear when any alternative has decision figures, and alternatives without
  // them show a dash.
  bool any_decision = false;
  for (const ComparedAlternative& a : r.alternatives) {
    any_decision |= a.results.analysis().decision.has_value();
  }
  if (any_decision) {
    // The discount rate is named once, in the NPV row's label, for all columns.
    const std::string at = " at " + RatePercent(r.request.discount);
    auto decision = [](const StudyResults& x) -> const DecisionFigures* {
      return x.analysis().decision ? &*x.analysis().decision : nullptr;
    };
    t.Row("NPV P50" + at + ", MUSD", [&](const StudyResults& x) {
      const DecisionFigures* d = decision(x);
      return d ? Figure(d->npv.quantiles.p50.value, 1) : "-";
    });
    t.Row("P(NPV < 0)", [&](const StudyResults& x) {
      const DecisionFigures* d = decision(x);
      return d ? PercentText(d->npv_below_zero.share) : "-";
    });
    t.Row("Levelised cost P50, USD/kWh", [&](const StudyResults& x) {
      const DecisionFigures* d = decision(x);
      // A levelised cost counted over no realisation has no P50 to show.
      if (!d || d->levelised_cost.counted == 0) return std::string("-");
      return Figure(d->levelised_cost.quantiles.p50.value, 4);
    });
    t.Row("Payback P50, years", [&](const StudyResults& x) {
      const DecisionFigures* d = decision(x);
      return d ? Figure(d->payback.quantiles.p50.value, 1) : "-";
    });
    t.Row("P(rate < " + RatePercent(r.request.hurdle_rate()) + ")",
          [&](const StudyResults& x) {
            const DecisionFigures* d = decision(x);
            return d ? PercentText(d->below_hurdle.share) : "-";
          });
  }
  return t.lines();
}

std::string Signed(double value, int decimals) {
  return SignedNumber(value, decimals);
}

// The words of one figure's difference: `unit` follows its numbers.
std::string DifferenceWords(const Difference& d, const std::string& b_name,
                            int decimals, const std::string& unit,
                            bool over_fields) {
  std::string w;
  if (d.paired) {
    // Paired differences are taken realisation by realisation, so when no realisation has the
    // figure in both alternatives there is nothing to describe.
    if (d.counted == 0) return "no realisation has the figure in both";
    w = "mean " + Signed(d.mean, decimals) + unit;
    if (d.mean_interval) {
      w += " (95 % " + Signed(d.mean_interval->lower, decimals) + " to " +
           Signed(d.mean_interval->upper, decimals) + ")";
    }
    // These are quantiles of the per-realisation differences. The unit follows only the mean.
    w += "; of the differences P90 " + Signed(d.quantiles.p90.value, decimals) +
         ", P50 " + Signed(d.quantiles.p50.value, decimals) + ", P10 " +
         Signed(d.quantiles.p10.value, decimals);
    if (d.better) {
      w += "; " + b_name + " does better in " + ShareWords(*d.better) +
           " of the realisations";
    }
    return w;
  }
  // Without pairing, the P50 difference may be absent; when present, its half-width is written
  // unsigned after "+/-".
  if (d.p50_difference) {
    w = "P50 " + Signed(*d.p50_difference, decimals) + unit;
    if (d.p50_half_width) {
      w += " (+/-" + FormatFixed(*d.p50_half_width, decimals) + ", 95 %)";
    }
  } else {
    w = "P50 differs by no number (one P50 has no rate)";
  }
  w += "; mean " + Signed(d.mean, decimals) + unit;
  if (d.mean_interval) {
    w += " (95 % " + Signed(d.mean_interval->lower, decimals) + " to " +
         Signed(d.mean_interval->upper, decimals) +
         (over_fields ? ", over the fields as clusters)" : ", Welch)");
  }
  return w;
}

}  // namespace

std::string PairingWords(const Pairing& pairing) {
  if (pairing.paired) return "paired (common random numbers)";
  return "not paired, because " + pairing.reason;
}

std::vector<std::string> ComparisonLines(const ComparisonResults& r) {
  // Needs at least one alternative, since front() on an empty vector is undefined. The first
  // alternative's realisation count heads the line for all of them.
  const StudyResults& first = r.alternatives.front().results;
  std::vector<std::string> lines;
  lines.push_back(
      "Comparison of " + std::to_string(r.alternatives.size()) +
      " alternatives from seed " + std::to_string(r.request.seed) + ", " +
      (r.request.fields > 1
           ? std::to_string(r.request.fields) + " well fields of " +
                 RealisationsText(first.project.nreal) + " each"
           : RealisationsText(first.project.nreal) + " each, one well field"));
  for (std::string& line : TableLines(r)) lines.push_back(std::move(line));
  const bool over_fields = r.request.fields > 1;
  const std::string& a_name = r.alternatives.front().name;
  for (std::size_t i = 0; i < r.comparisons.size(); ++i) {
    const AlternativeComparison& c = r.comparisons[i];
    // comparisons[i] compares alternatives[i + 1] with the first, so b_name is taken one place
    // further on.
    const std::string& b_name = r.alternatives[i + 1].name;
    lines.push_back(b_name + " - " + a_name + ": " + PairingWords(c.pairing) +
                    (c.pairing.paired
                         ? "; differences realisation by realisation."
                         : "; compared as independent samples, the P50s' "
                           "half-widths combined as the root of their "
                           "sum of squares."));
    lines.push_back("  Rate of return: " +
                    DifferenceWords(c.rate, b_name, 4, "", over_fields) + ".");
    // The NPV line appears only when the comparison holds an NPV difference.
    if (c.npv) {
      lines.push_back(
          "  NPV: " +
          DifferenceWords(*c.npv, b_name, 1, " million USD", over_fields) +
          ".");
    }
  }
  // The loop starts at 1 because the first alternative is the one the others are compared with.
  for (std::size_t i = 1; i < r.alternatives.size(); ++i) {
    const ComparedAlternative& b = r.alternatives[i];
    if (b.differing.empty()) {
      lines.push_back("Inputs: " + b.name + " has the inputs of " + a_name +
                      ".");
      continue;
    }
    std::string line =
        "Inputs of " + b.name + " that differ from " + a_name + ":";
    for (std::size_t k = 0; k < b.differing.size(); ++k) {
      const ChangeRecord& d = b.differing[k];
      // Each difference shows this alternative's value, then the first alternative's value in
      // parentheses.
      line += std::string(k == 0 ? " " : "; ") + d.quantity->name + " " +
              ValueText(*d.quantity, d.after) + " (" + a_name + " " +
              ValueText(*d.quantity, d.before) + ")";
    }
    lines.push_back(line + ".");
  }
  return lines;
}

}  // namespace kestrune
