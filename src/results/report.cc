#include "results/report.h"

#include <string>
#include <string_view>
#include <vector>

#include "results/statistics.h"

namespace kestrune {
namespace {

constexpr int kConsole = Io::kConsoleOut;
constexpr int kReport = 2;

constexpr std::string_view kTitle = "Results (3% decline assumed) :";
// 78 dashes; the free-format record puts its leading blank before them.
constexpr std::string_view kRule =
    "------------------------------------------------------------------------"
    "------";
static_assert(kRule.size() == 78);
constexpr std::string_view kYearlyHeading =
    "Cash flow million USD as a function of year : ";
constexpr std::string_view kHistogramHeading =
    "Mid.,freq.,cumm.prob., histogram normalized to max freq.";
constexpr std::string_view kThresholdHeading =
    "IRR: pesimistic(P90),conservative(P50),speculative(P10) :";

constexpr std::string_view kConsoleYearly = "(I2 F8.2 A3 F8.2)";
constexpr std::string_view kFileYearly = "(I2 F8.2 A5 F8.2)";
constexpr std::string_view kClassLine = "(F7.3,I6,F7.3,\" \",A58)";
constexpr std::string_view kThresholdLine = "(3F8.3)";

// Plus-minus: byte 0xF1 of code page 437 on the console, spelt out in the
// file.
constexpr std::string_view kConsoleSign = "\x20\xF1\x20";
constexpr std::string_view kFileSign = " +/- ";

// The thresholds as single-precision constants.
constexpr float kP90 = 0.9f;
constexpr float kP50 = 0.5f;
constexpr float kP10 = 0.1f;

void WriteYears(const Project& project, const Outcomes& outcomes, int32_t nyear,
                Io& io) {
  io.WriteFree(kConsole, 357, {});
  io.WriteFree(kConsole, 358, {kYearlyHeading});
  io.WriteFree(kReport, 359, {});
  io.WriteFree(kReport, 360, {kYearlyHeading});

  // One year's flow across the realisations, gathered from the columns.
  std::vector<float> yrcf(static_cast<size_t>(project.nreal));
  for (int32_t i = 1; i <= nyear; ++i) {
    for (int32_t k = 1; k <= project.nreal; ++k)
      yrcf[k - 1] = outcomes.cfs(i, k);
    YearFigures year = FigureYear(yrcf, project.deduct);
    io.WriteFormatted(kConsole, 369, kConsoleYearly,
                      {i, year.mean, kConsoleSign, year.spread});
    io.WriteFormatted(kReport, 370, kFileYearly,
                      {i, year.mean, kFileSign, year.spread});
  }
}

void WriteSummary(float tcom, int32_t nmakeup, Io& io) {
  Summary summary = Summarise(tcom);
  io.WriteFree(kConsole, 373, {});
  io.WriteFree(kConsole, 375,
               {"Commisioning in the", summary.commissioning_year, "th year"});
  io.WriteFree(kConsole, 376,
               {"Make up wells in the", summary.first_makeup_year, "th and ",
                summary.second_makeup_year, "th year (", nmakeup, ")"});
  io.WriteFree(kReport, 378, {});
  io.WriteFree(kReport, 379,
               {"Commisioning in the", summary.commissioning_year, "th year"});
  io.WriteFree(kReport, 380,
               {"Make up wells in ", summary.first_makeup_year, "th and ",
                summary.second_makeup_year, "th year (", nmakeup, " wells)"});
}

void WriteHistogramAndThresholds(const Project& project,
                                 const Outcomes& outcomes, Io& io) {
  std::vector<float> rates(static_cast<size_t>(project.nreal));
  for (int32_t k = 1; k <= project.nreal; ++k) rates[k - 1] = outcomes.irr(k);
  Histogram h =
      BuildHistogram(rates, outcomes.irrmin, outcomes.irrmax, project.nclass);

  io.WriteFree(kConsole, 407, {});
  io.WriteFree(kConsole, 408, {"IRR : "});
  io.WriteFree(kConsole, 409, {kHistogramHeading});
  io.WriteFree(kReport, 410, {});
  io.WriteFree(kReport, 411, {kHistogramHeading});
  io.WriteFree(kConsole, 412, {kRule});
  io.WriteFree(kReport, 413, {kRule});

  // The cumulative counts give way to exceedance probabilities class by
  // class, each just before its class is written.
  std::vector<float>& exceedance = h.cum;
  for (int32_t j = 1; j <= project.nclass; ++j) {
    exceedance[j - 1] = Exceedance(h.cum[j - 1], project.nreal);
    std::string bar = Bar(BarLength(h.freq[j - 1], h.fmax));
    std::string_view bar_text = bar;
    io.WriteFormatted(
        kConsole, 431, kClassLine,
        {h.mid[j - 1], h.freq[j - 1], exceedance[j - 1], bar_text});
    io.WriteFormatted(
        kReport, 432, kClassLine,
        {h.mid[j - 1], h.freq[j - 1], exceedance[j - 1], bar_text});
  }

  float p90 = ThresholdRate(h.mid, exceedance, kP90);
  float p50 = ThresholdRate(h.mid, exceedance, kP50);
  float p10 = ThresholdRate(h.mid, exceedance, kP10);

  io.WriteFree(kConsole, 434, {kRule});
  io.WriteFree(kReport, 435, {kRule});
  io.WriteFree(kConsole, 466, {kThresholdHeading});
  io.WriteFormatted(kConsole, 467, kThresholdLine, {p90, p50, p10});
  io.WriteFree(kReport, 468, {kThresholdHeading});
  io.WriteFormatted(kReport, 469, kThresholdLine, {p90, p50, p10});
}

}  // namespace

void WriteReportHeading(Io& io) {
  io.WriteFree(kConsole, 114, {});
  io.WriteFree(kConsole, 114, {kTitle});
  io.WriteFree(kConsole, 115, {kRule});
  io.WriteFree(kReport, 116, {});
  io.WriteFree(kReport, 116, {kTitle});
  io.WriteFree(kReport, 117, {kRule});
}

void WriteResults(const Project& project, const Outcomes& outcomes,
                  int32_t nyear, float tcom, int32_t nmakeup, Io& io) {
  WriteYears(project, outcomes, nyear, io);
  WriteSummary(tcom, nmakeup, io);
  WriteHistogramAndThresholds(project, outcomes, io);
}

}  // namespace kestrune
