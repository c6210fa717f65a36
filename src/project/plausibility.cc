/*
 * Adds notice-level findings for values that read without error but are likely not what the
 * project file meant. AddPlausibilityNotices first checks each well-read record for commas used as
 * decimal or thousands marks and marks such records as misread. ReadValues then indexes every
 * quantity by its whole, unmisread read, so the checks across records never use misread values.
 * Each other record gets a notice for numbers left after its values, plus notices per quantity on
 * sign, plausible range, a mean outside its triple, draws beyond possible limits, and a stage cost
 * running against its duration. Three checks over the whole project follow, each only when every
 * quantity it uses was read whole.
 */
#include "project/plausibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "project/draw_bounds.h"

namespace kestrune {
namespace {

// The values that were read whole, by quantity.
class ReadValues {
 public:
  // `misread`: records whose values are not the ones meant.
  ReadValues(const ProjectScan& scan, const std::vector<int>& misread)
      : values_(scan.values) {
    // Failed and misread records leave their quantities' entries null. When one record number is
    // read twice, the later good read wins.
    for (const RecordRead& read : scan.reads) {
      if (!read.ok() ||
          std::count(misread.begin(), misread.end(), read.record) != 0) {
        continue;
      }
      for (const ProjectQuantity& q : QuantitiesOnRecord(read.record)) {
        reads_[QuantityIndex(q)] = &read;
      }
    }
  }
  // The name must be a known quantity, since FindQuantity's result is dereferenced unchecked. A
  // null result means the quantity's record was not read whole.
  const RecordRead* read(const char* name) const {
    return reads_[QuantityIndex(*FindQuantity(name))];
  }
  // Returns the scanned values whether or not their record was read whole, so callers check Known
  // or read first.
  const Triple& reals(const char* name) const {
    return values_[QuantityIndex(*FindQuantity(name))].reals;
  }
  int32_t integer(const char* name) const {
    return values_[QuantityIndex(*FindQuantity(name))].integer;
  }
  // True when every named quantity was read whole.
  bool Known(std::initializer_list<const char*> names) const {
    return std::all_of(names.begin(), names.end(),
                       [&](const char* n) { return read(n) != nullptr; });
  }

 private:
  // Refers to the scan's values, so a ReadValues must not outlive the scan it was built from.
  const ProjectValues& values_;
  const RecordRead* reads_[kProjectQuantityCount] = {};
};

// A value with its text as the file would hold it.
struct Shown {
  double value;
  std::string text;
};

// "1", "1 and 2", "1, 2 and 3".
std::string Listed(const std::vector<Shown>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += i + 1 == values.size() ? " and " : ", ";
    text += values[i].text;
  }
  return text;
}

Finding Notice(int64_t record, std::string names, std::string text) {
  return {Finding::Severity::kNotice, record, std::move(names),
          std::move(text)};
}

std::string NamesOnRecord(int record) {
  std::string names;
  for (const ProjectQuantity& q : QuantitiesOnRecord(record)) {
    names += names.empty() ? "" : ", ";
    names += q.name;
  }
  return names;
}

// The values of `text`'s leading tokens that read as `kind`, separators
// skipped, up to the first token that does not.
std::vector<std::string> LeadingValues(std::string_view text, ValueKind kind) {
  std::vector<std::string> tokens;
  size_t pos = 0;
  // Commas and slashes count as separators just like blanks, so a comma between two digits splits
  // them into two tokens. DecimalCommas relies on this when it compares counts.
  auto separator = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '/';
  };
  for (;;) {
    while (pos < text.size() && separator(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && !separator(text[end])) ++end;
    // An empty token means the text has ended. A token that does not read as `kind` ends the list,
    // and nothing after it is counted.
    if (end == pos || !ReadsAsValue(text.substr(pos, end - pos), kind)) break;
    tokens.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return tokens;
}

std::string RecordValues(const ProjectValues& values, int record) {
  std::string text;
  for (const ProjectQuantity& q : QuantitiesOnRecord(record)) {
    text += text.empty() ? "" : " ";
    text += ValueText(q, values[QuantityIndex(q)]);
  }
  return text;
}

// Commas written as decimal marks ("0,04 0,05 0,06"), or as thousands
// separators in a whole number ("1,000"): the record holds more values than
// its items, and would hold exactly as many with the marks read as meant.
std::optional<Finding> DecimalCommas(const ProjectText& text,
                                     const RecordRead& read,
                                     const ProjectValues& values) {
  // Only the text of the read's first record line is examined, and every comma on it is treated by
  // the kind of the record's first quantity.
  std::string_view record = text.Record(read.first);
  std::string meant(record);
  bool marks = false;
  ValueKind kind = QuantitiesOnRecord(read.record).front().kind();
  // The loop starts at 1 and stops before the last character so both neighbours exist, and a comma
  // counts only between two digits. For integers the comma becomes a marker that the erase below
  // removes, joining "1,000" into "1000"; for reals it becomes a decimal point.
  for (size_t i = 1; i + 1 < meant.size(); ++i) {
    if (meant[i] == ',' &&
        std::isdigit(static_cast<unsigned char>(meant[i - 1])) &&
        std::isdigit(static_cast<unsigned char>(meant[i + 1]))) {
      meant[i] = kind == ValueKind::kInteger ? '\x01' : '.';
      marks = true;
    }
  }
  std::erase(meant, '\x01');
  size_t items = read.items.size();
  // A notice needs two conditions: the text as written must yield more leading values than the
  // record has items, and the rewritten text must yield exactly as many. For a triple written
  // "0,04 0,05 0,06", the rewritten text is "0.04 0.05 0.06".
  if (!marks || LeadingValues(record, kind).size() <= items) return {};
  std::vector<std::string> tokens = LeadingValues(meant, kind);
  if (tokens.size() != items) return {};
  std::string reads;
  for (const std::string& t : tokens) reads += (reads.empty() ? "" : " ") + t;
  // At most the first 60 characters of the record are quoted.
  std::string shown(record.substr(0, 60));
  return Notice(read.first, NamesOnRecord(read.record),
                "\"" + shown + "\" reads as " +
                    RecordValues(values, read.record) +
                    ": a comma separates values; " +
                    (kind == ValueKind::kInteger ? "without the commas"
                                                 : "with decimal points") +
                    " it would read " + reads);
}

// Numbers after the last value of a record, which the read leaves.
std::optional<Finding> LeftOver(const ProjectText& text,
                                const RecordRead& read) {
  // A record with any slashed item gets no left-over notice.
  for (const ItemSource& s : read.items) {
    if (s.form == ItemSource::Form::kSlashed) return {};
  }
  // The rest runs from where the read stopped to the end of its last record line, so numbers on
  // later lines are not looked at.
  size_t end = text.RecordBegin(read.last) + text.Record(read.last).size();
  std::string_view rest =
      std::string_view(text.bytes()).substr(read.stop, end - read.stop);
  std::vector<std::string> numbers = LeadingValues(rest, ValueKind::kReal);
  if (numbers.empty()) return {};
  std::string listed;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) listed += i + 1 == numbers.size() ? " and " : ", ";
    listed += numbers[i];
  }
  return Notice(
      read.first, NamesOnRecord(read.record),
      std::string(numbers.size() == 1 ? "the number " : "the numbers ") +
          listed + " after the " + std::to_string(read.items.size()) +
          (read.items.size() == 1 ? " value " : " values ") +
          (numbers.size() == 1 ? "is" : "are") + " ignored");
}

// An integer gives one value; the other kinds give ValueCount(q) reals, each with its text.
std::vector<Shown> ValuesOf(const ProjectQuantity& q, const QuantityValue& v) {
  if (q.kind() == ValueKind::kInteger) {
    return {{static_cast<double>(v.integer), std::to_string(v.integer)}};
  }
  std::vector<Shown> shown;
  for (int k = 0; k < ValueCount(q); ++k) {
    shown.push_back({v.reals[k], RealText(v.reals[k])});
  }
  return shown;
}

std::optional<std::string> SignNotice(const ProjectQuantity& q,
                                      const std::vector<Shown>& values) {
  // kNegativeCost flags values above zero, and any other rule flags values below zero. Zero is
  // never flagged.
  if (q.sign == SignRule::kNone) return {};
  bool negative = q.sign == SignRule::kNegativeCost;
  std::vector<Shown> wrong;
  for (const Shown& v : values) {
    if (negative ? v.value > 0 : v.value < 0) wrong.push_back(v);
  }
  if (wrong.empty()) return {};
  bool one = wrong.size() == 1;
  if (negative) {
    return Listed(wrong) + (one ? " is" : " are") +
           " positive, but costs are negative: they are added to the cash "
           "flow as drawn";
  }
  return Listed(wrong) + (one ? " is" : " are") +
         " negative, but this cost is positive: it is subtracted from each "
         "year's revenue";
}

// Only the first out-of-range value gets a hint. With no plausible high end, high is HUGE_VAL, so
// the percentage and per-MWh hints never apply. A share from 2 to 100 is offered as a percentage,
// so 8 becomes 8 %, while values above 1 but below 2 get no hint.
std::string SlipHint(const ProjectQuantity& q, const Shown& first) {
  double v = first.value;
  double high = q.plausible.high.value_or(HUGE_VAL);
  switch (q.slip) {
    case Slip::kShare:
      // A share a little above 1 is no percentage.
      if (v >= 2 && v <= 100) {
        return "; a percentage? " + first.text + " % is " +
               RealText(static_cast<float>(v / 100));
      }
      break;
    case Slip::kPercentage:
      if (std::fabs(v) > high && std::fabs(v) <= 100) {
        return "; a percentage? " + first.text + " % is " +
               RealText(static_cast<float>(v / 100));
      }
      break;
    case Slip::kPerMwh:
      if (v > high) {
        return "; a price per MWh? " + first.text + " USD per MWh is " +
               RealText(static_cast<float>(v / 1000)) + " USD per kWh";
      }
      break;
    case Slip::kNone:
      break;
  }
  return {};
}

std::optional<std::string> RangeNotice(const ProjectQuantity& q,
                                       const std::vector<Shown>& values) {
  if (!q.plausible.low && !q.plausible.high) return {};
  // Integers are checked with Holds, and reals, triples included, with HoldsReal on the value as a
  // float.
  bool whole = q.kind() == ValueKind::kInteger;
  std::vector<Shown> outside;
  for (const Shown& v : values) {
    bool holds = whole ? q.plausible.Holds(v.value)
                       : q.plausible.HoldsReal(static_cast<float>(v.value));
    if (!holds) outside.push_back(v);
  }
  if (outside.empty()) return {};
  return Listed(outside) + (outside.size() == 1 ? " lies" : " lie") +
         " outside the plausible range " + RangeText(q.plausible) + " (" +
         q.unit + ")" + SlipHint(q, outside.front());
}

std::optional<std::string> MeanNotice(const Triple& t) {
  // A triple holding NaN gets no mean notice. Either order of the outer values is accepted, so 30
  // 24 18 passes just as 18 24 30 does.
  if (std::isnan(t[0]) || std::isnan(t[1]) || std::isnan(t[2])) return {};
  if (std::min(t[0], t[2]) <= t[1] && t[1] <= std::max(t[0], t[2])) return {};
  return "the mean " + RealText(t[1]) +
         " does not lie between the other two values, " + RealText(t[0]) +
         " and " + RealText(t[2]);
}

std::string Percent(double share) {
  char text[32];
  // Shares of a tenth or more show no decimals and smaller ones show one: 0.15 gives "15" and
  // 0.0228 gives "2.3".
  std::snprintf(text, sizeof text, share >= 0.1 ? "%.0f" : "%.1f", share * 100);
  return text;
}

std::optional<std::string> ImpossibleNotice(const ProjectQuantity& q,
                                            const Triple& t) {
  if (q.impossible == nullptr) return {};
  double share = ShareOutside(t, q.possible);
  // Written as a negated comparison so that a NaN share, which comes from a triple holding NaN,
  // gives no notice.
  if (!(share >= kImpossibleShareNoticed)) return {};
  return Percent(share) + " % of the draws give " + q.impossible +
         "; draws are not clipped";
}

int Direction(float from, float to) { return (to > from) - (to < from); }

std::optional<std::string> StageNotice(const ProjectQuantity& q,
                                       const Triple& cost,
                                       const ReadValues& known) {
  // The check needs a duration named by q, and that duration's record must have been read whole.
  if (q.duration == nullptr || known.read(q.duration) == nullptr) return {};
  const Triple& dur = known.reals(q.duration);
  int longer = Direction(dur[0], dur[2]);
  int dearer = Direction(std::fabs(cost[0]), std::fabs(cost[2]));
  // A notice comes only when the two directions are strictly opposite; a flat duration or cost
  // gives 0 and no notice. Worked: a duration of 6 9 12 with a cost of -30 -25 -20 gives +1 and
  // -1, since cost is compared by magnitude, so the notice is given.
  if (longer * dearer >= 0) return {};
  return RealText(cost[0]) + " " + RealText(cost[1]) + " " + RealText(cost[2]) +
         " runs the other way from " + q.duration + " " + RealText(dur[0]) +
         " " + RealText(dur[1]) + " " + RealText(dur[2]) +
         ": one draw sets both, so a longer stage would cost less";
}

void QuantityNotices(const RecordRead& read, const ProjectValues& values,
                     const ReadValues& known, std::vector<Finding>& out) {
  for (const ProjectQuantity& q : QuantitiesOnRecord(read.record)) {
    const QuantityValue& v = values[QuantityIndex(q)];
    std::vector<std::optional<std::string>> texts;
    texts.push_back(SignNotice(q, ValuesOf(q, v)));
    // For an integer the range is checked only when the value meets q.required; real and triple
    // values are always checked.
    if (q.required.Holds(v.integer) || q.kind() != ValueKind::kInteger) {
      texts.push_back(RangeNotice(q, ValuesOf(q, v)));
    }
    if (q.kind() == ValueKind::kTriple) {
      texts.push_back(MeanNotice(v.reals));
      texts.push_back(ImpossibleNotice(q, v.reals));
      texts.push_back(StageNotice(q, v.reals, known));
    }
    // Each quantity's notices come in a fixed order: sign, range, mean, impossible draws, stage.
    for (std::optional<std::string>& text : texts) {
      if (text) out.push_back(Notice(read.first, q.name, std::move(*text)));
    }
  }
}

void WellFieldNotice(const ReadValues& known, std::vector<Finding>& out) {
  if (!known.Known({"capacity", "steamrate", "wellfac", "wellmw", "dryness",
                    "reinjcap"})) {
    return;
  }
  double wellfac = known.reals("wellfac")[0];
  double per_well = known.reals("wellmw")[1] * wellfac;
  // The target is 1.2 times the first capacity value, and one well's output is the mean wellmw
  // times the first wellfac value. Worked: a capacity of 50, a wellmw mean of 5 and a wellfac of 1
  // need ceil(60 / 5) = 12 production wells.
  double target = known.reals("capacity")[0] * 1.2;
  int64_t record = known.read("capacity")->first;
  if (!(target > 0)) return;
  if (!(per_well > 0)) {
    out.push_back(
        Notice(record, "capacity",
               "at the mean well output (wellmw times wellfac, " +
                   NumberText(per_well) +
                   " MW) no number of production wells reaches 1.2 times the "
                   "capacity; a run stops once its field needs more than " +
                   std::to_string(kFieldWellLimit) + " wells"));
    return;
  }
  double x = known.reals("dryness")[1];
  double production = std::ceil(target / per_well);
  // Brine follows from the production wells' steam and the mean dryness x. With steamrate 2 and x
  // 0.2, 12 wells of 5 give 12 x 5 x 2 x 0.8 / 0.2 = 480, and a reinjcap mean of 100 needs
  // ceil(4.8) = 5 reinjection wells.
  double brine =
      production * per_well * known.reals("steamrate")[0] * (1 - x) / x;
  double per_injection = known.reals("reinjcap")[1] * wellfac;
  double injection = std::max(1.0, std::ceil(brine / per_injection));
  // The notice comes only when the total lies above kFieldWellLimit, and a NaN total stops here
  // too.
  if (!(production + injection > kFieldWellLimit)) return;
  // A reinjection capacity of zero or less, or an infinite count, is spoken as any number of
  // reinjection wells.
  std::string injected = per_injection > 0 && std::isfinite(injection)
                             ? "about " + NumberText(injection)
                             : "any number of";
  out.push_back(Notice(
      record, "capacity",
      "at the mean values the field needs about " + NumberText(production) +
          " production wells and " + injected +
          " reinjection wells, more than the " +
          std::to_string(kFieldWellLimit) +
          " wells the model holds; a run stops once its field needs more"));
}

void CashFlowYearsNotice(const ReadValues& known, std::vector<Finding>& out) {
  if (!known.Known({"prepdur", "plantdur", "life"})) return;
  // Uses the mean durations in months, and the whole years before commissioning are floor(months /
  // 12). Worked: 18 and 24 months give 42, so commissioning falls in year 4, and a life of 30 runs
  // the cash flow to year 34.
  double months = known.reals("prepdur")[1] + known.reals("plantdur")[1];
  double last = std::floor(months / 12) + known.integer("life") + 1;
  if (!(last > kCashFlowYearLimit)) return;
  out.push_back(
      Notice(known.read("life")->first, "life",
             "at the mean durations the plant is commissioned in year " +
                 NumberText(std::floor(months / 12) + 1) +
                 " and the cash flow runs to year " + NumberText(last) +
                 ", beyond the " + std::to_string(kCashFlowYearLimit) +
                 " years the model holds; a run stops there"));
}

void RateIntervalNotice(const ReadValues& known, std::vector<Finding>& out) {
  if (!known.Known({"r1", "r2"})) return;
  // Only each quantity's first value is used, and the two are compared as floats.
  float r1 = known.reals("r1")[0];
  float r2 = known.reals("r2")[0];
  const ProjectQuantity& q = *FindQuantity("r1");
  // A percentage is noticed on its own.
  if (!q.plausible.HoldsReal(r1) || !q.plausible.HoldsReal(r2)) return;
  std::string text;
  if (r1 == r2) {
    text =
        "the two ends are equal, so the interval cannot be widened and "
        "no rate of return is found";
  } else if (r1 > r2) {
    text = "the ends are the wrong way round: r1 " + RealText(r1) +
           " lies above r2 " + RealText(r2);
  } else if (!(r1 <= static_cast<float>(kUsualRateLow) &&
               r2 >= static_cast<float>(kUsualRateHigh))) {
    // Reached when r1 lies below r2 but r1 is above kUsualRateLow or r2 is below kUsualRateHigh.
    text = "the first interval, " + RealText(r1) + " to " + RealText(r2) +
           ", does not enclose the usual rates of return, " +
           NumberText(kUsualRateLow) + " to " + NumberText(kUsualRateHigh);
  } else {
    return;
  }
  out.push_back(Notice(known.read("r1")->first, "r1, r2", text));
}

}  // namespace

void AddPlausibilityNotices(const ProjectText& text, const ProjectScan& scan,
                            std::vector<Finding>& findings) {
  // Works in two passes because every misread record must be marked before ReadValues is built,
  // since the whole-project checks read values from any record. commas stays aligned with
  // scan.reads by index and holds nullopt for failed reads.
  std::vector<int> misread;
  std::vector<std::optional<Finding>> commas;
  for (const RecordRead& read : scan.reads) {
    commas.push_back(read.ok() ? DecimalCommas(text, read, scan.values)
                               : std::nullopt);
    if (commas.back()) misread.push_back(read.record);
  }
  ReadValues known(scan, misread);
  for (size_t i = 0; i < scan.reads.size(); ++i) {
    const RecordRead& read = scan.reads[i];
    if (!read.ok()) continue;
    if (commas[i]) {
      // The values read are not the ones meant: nothing more to say of
      // them.
      findings.push_back(std::move(*commas[i]));
      continue;
    }
    if (std::optional<Finding> left = LeftOver(text, read)) {
      findings.push_back(std::move(*left));
    }
    QuantityNotices(read, scan.values, known, findings);
  }
  // The whole-project checks come last, after every record's own notices.
  WellFieldNotice(known, findings);
  CashFlowYearsNotice(known, findings);
  RateIntervalNotice(known, findings);
}

}  // namespace kestrune
