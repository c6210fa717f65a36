#include "outputs/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "outputs/number_text.h"

namespace kestrune {
namespace {

using Json = nlohmann::ordered_json;

// The object is built with the JSON library and written by WriteValue
// below, which writes every number as the shortest text that reads back to
// it. A single-precision value is kept as the double nearest to the
// single's shortest decimal (at most 9 significant digits); the shortest
// text of that double is the same decimal, since any other decimal of at
// most 9 digits lies more than 2^-53 of the value away from it.
Json Number(float value) {
  if (!std::isfinite(value)) return nullptr;
  return std::strtod(ShortestDecimal(value).c_str(), nullptr);
}

// A double of the analysis, which is not a report figure: as written by the
// library (the shortest text that reads back to the double).
Json Real(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

Json QuantileJson(const QuantileFigure& figure, float reported) {
  Json j = {{"value", Number(figure.value)},
            {"rank", figure.rank},
            {"report_value", Number(reported)}};
  if (figure.interval) {
    const QuantileInterval& i = *figure.interval;
    j["interval"] = {
        {"lower", Number(i.lower)},           {"upper", Number(i.upper)},
        {"lower_rank", i.ranks.lower},        {"upper_rank", i.ranks.upper},
        {"coverage", Real(i.ranks.coverage)}, {"exact", i.ranks.exact}};
  } else {
    j["interval"] = nullptr;
  }
  return j;
}

Json TenthJson(const TornadoBar& bar) {
  return {{"count", bar.count},
          {"bound", Number(bar.bound)},
          {"p90", Number(bar.p90)},
          {"p10", Number(bar.p10)}};
}

Json SensitivityJson(const Sensitivity& sensitivity) {
  Json list = Json::array();
  for (const SensitivityEntry& entry : sensitivity) {
    const QuantityInfo& info = Describe(entry.quantity);
    Json j = {{"quantity", info.key}, {"name", info.name}, {"unit", info.unit}};
    j["rank_correlation"] =
        entry.correlation.defined ? Real(entry.correlation.value) : nullptr;
    if (entry.tornado) {
      j["tornado"] = {{"lowest_tenth", TenthJson(entry.tornado->low)},
                      {"highest_tenth", TenthJson(entry.tornado->high)}};
    }
    list.push_back(j);
  }
  return list;
}

Json PrecisionJson(const Precision& precision, const ReportFigures& figures) {
  Json j;
  j["quantile"] =
      "the k-th smallest rate of return of n, k = ceil(n p), p = 0.1, 0.5, "
      "0.9; 95 % intervals from order statistics";
  j["p90"] = QuantileJson(precision.rates.p90, figures.p90);
  j["p50"] = QuantileJson(precision.rates.p50, figures.p50);
  j["p10"] = QuantileJson(precision.rates.p10, figures.p10);
  std::optional<double> half = HalfWidth(precision.rates.p50);
  j["p50_half_width"] = half ? Real(*half) : nullptr;
  j["wanted_half_width"] = Real(precision.precision);
  j["realisations_needed_estimate"] = precision.realisations_needed
                                          ? Real(*precision.realisations_needed)
                                          : nullptr;
  Json years = Json::array();
  int32_t year = 0;
  for (const std::optional<MeanInterval>& mean : precision.years) {
    Json y = {{"year", ++year}};
    if (mean) {
      y["standard_error"] = Real(mean->standard_error);
      y["lower"] = Real(mean->lower);
      y["upper"] = Real(mean->upper);
    } else {
      y["standard_error"] = nullptr;
    }
    years.push_back(y);
  }
  j["cash_flow_means"] = years;
  Json trace = Json::array();
  auto running = [](const QuantileFigure& figure) {
    Json q = {{"value", Number(figure.value)}};
    if (figure.interval) {
      q["lower"] = Number(figure.interval->lower);
      q["upper"] = Number(figure.interval->upper);
    }
    return q;
  };
  for (const RateFigures& point : precision.trace) {
    trace.push_back({{"realisations", point.count},
                     {"p90", running(point.p90)},
                     {"p50", running(point.p50)},
                     {"p10", running(point.p10)}});
  }
  j["convergence"] = trace;
  return j;
}

// Writes `value` as the library's dump with an indent of 2 does, but for
// the numbers (JsonNumberText) and the strings (JsonStringText).
void WriteValue(const Json& value, int indent, std::string& out) {
  const std::string inner(static_cast<size_t>(indent + 2), ' ');
  switch (value.type()) {
    case Json::value_t::object:
    case Json::value_t::array: {
      const bool object = value.is_object();
      if (value.empty()) {
        out += object ? "{}" : "[]";
        return;
      }
      out += object ? "{\n" : "[\n";
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        out += first ? "" : ",\n";
        first = false;
        out += inner;
        if (object) out += JsonStringText(it.key()) + ": ";
        WriteValue(it.value(), indent + 2, out);
      }
      out += "\n" + std::string(static_cast<size_t>(indent), ' ');
      out += object ? "}" : "]";
      return;
    }
    case Json::value_t::string:
      out += JsonStringText(value.get_ref<const std::string&>());
      return;
    case Json::value_t::number_float:
      out += JsonNumberText(value.get<double>());
      return;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<uint64_t>());
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::null:
      out += "null";
      return;
    default:
      throw std::logic_error("a JSON value of a kind never written");
  }
}

}  // namespace

// The shortest decimal digits of `value` (finite, not 0) in the layout
// the JSON library gives its numbers: fixed from 1e-5 up to 1e15 (an
// integral value with ".0"), else an exponent with two digits at least.
std::string JsonNumberText(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";
  char buffer[64];
  // The shortest digits that read back to the value (correctly rounded,
  // unlike the library's own Grisu2, which sometimes gives 17 digits
  // where fewer read back: 16.311693000000002 for the double nearest to
  // 16.311693).
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              std::chars_format::scientific);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  std::string sign = text[0] == '-' ? "-" : "";
  if (!sign.empty()) text.remove_prefix(1);
  size_t e = text.find('e');
  std::string digits(text.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first
  const int k = static_cast<int>(digits.size());
  // The decimal point stands after the n-th digit.
  const int n = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  constexpr int kMinExp = -4, kMaxExp = 15;
  if (k <= n && n <= kMaxExp) {
    return sign + digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
  }
  if (0 < n && n <= kMaxExp) {
    return sign + digits.substr(0, static_cast<size_t>(n)) + "." +
           digits.substr(static_cast<size_t>(n));
  }
  if (kMinExp < n && n <= 0) {
    return sign + "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  }
  std::string mantissa =
      k == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
  const int exponent = n - 1;
  std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < 2) magnitude = "0" + magnitude;
  return sign + mantissa + "e" + (exponent < 0 ? "-" : "+") + magnitude;
}

// A string as JSON text. Bytes that are not UTF-8 (a file name may hold
// any) become U+FFFD rather than an error.
std::string JsonStringText(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JsonText(const RunResults& results, const char* version) {
  const Project& project = results.project;
  const ReportFigures& figures = results.figures;
  Json root;
  root["program"] = "kestrune";
  root["version"] = version;
  root["seed"] = results.seed;
  root["project"] = results.project_path;
  root["realisations"] = project.nreal;
  root["classes"] = project.nclass;

  const WellField& field = results.field;
  root["well_field"] = {
      {"production_wells", field.nprod},
      {"production_mw", Number(field.totmw)},
      {"brine_t_per_h", Number(field.brine)},
      {"reinjection_wells", field.ninj},
      {"reinjection_t_per_h", Number(field.totinj)},
  };

  root["deduct"] = Number(project.deduct);
  Json years = Json::array();
  int32_t year = 0;
  for (const YearFigures& y : figures.years) {
    years.push_back({
        {"year", ++year},
        {"mean", Number(y.mean)},
        {"mean_before_deduction", Number(y.unreduced_mean)},
        {"spread", Number(y.spread)},
    });
  }
  root["cash_flow_musd"] = years;

  root["schedule"] = {
      {"commissioning_year", figures.summary.commissioning_year},
      {"make_up_years",
       {figures.summary.first_makeup_year, figures.summary.second_makeup_year}},
      {"make_up_wells", figures.nmakeup},
  };

  Json classes = Json::array();
  for (const ClassFigures& c : figures.classes) {
    classes.push_back({
        {"mid", Number(c.mid)},
        {"count", c.freq},
        {"exceedance", Number(c.exceedance)},
    });
  }
  root["histogram"] = {
      {"width", Number(figures.width)},
      {"lowest_rate", Number(results.outcomes.irrmin)},
      {"highest_rate", Number(results.outcomes.irrmax)},
      {"classes", classes},
  };
  root["rate_of_return"] = {
      {"p90", Number(figures.p90)},
      {"p50", Number(figures.p50)},
      {"p10", Number(figures.p10)},
  };
  if (results.sensitivity != nullptr) {
    root["sensitivity"] = SensitivityJson(*results.sensitivity);
  }
  if (results.precision != nullptr) {
    root["precision"] = PrecisionJson(*results.precision, figures);
  }
  std::string text;
  WriteValue(root, 0, text);
  return text + "\n";
}

}  // namespace kestrune
