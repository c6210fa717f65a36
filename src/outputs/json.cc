#include "outputs/json.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "outputs/number_text.h"

namespace kestrune {
namespace {

using Json = nlohmann::ordered_json;

// The JSON library keeps numbers as doubles and writes a double as the
// shortest text that reads back to it. The double nearest to the single's
// shortest decimal (at most 9 significant digits) reads back from that same
// decimal, so the written text is the single's shortest decimal.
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

}  // namespace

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
  return root.dump(2) + "\n";
}

}  // namespace kestrune
