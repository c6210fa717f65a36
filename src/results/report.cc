/*
 * Writes the report's records through RecordOutput, each to the console unit first and then to the
 * report file unit. Every record carries its own statement line, which is reported if that write
 * fails. WriteResults runs the yearly records, then the summary, then the histogram and
 * thresholds, in that order. The heading and the well records are written separately by their own
 * functions. Free records take a list of items. Formatted records take a format made of Fortran
 * edit descriptors and the items it uses.
 */
#include "results/report.h"

#include <string>
#include <string_view>
#include <vector>

#include "results/statistics.h"

namespace kestrune {
namespace {

constexpr int kConsole = kConsoleOutUnit;
constexpr int kReport = kReportFileUnit;

// Written as its own free record after an empty one, once on each channel.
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

// The console sign is three bytes and the file sign five, so the A3 and A5 fields take each sign
// whole. The two means and spreads then fall in the same columns.
constexpr std::string_view kConsoleYearly = "(I2 F8.2 A3 F8.2)";
constexpr std::string_view kFileYearly = "(I2 F8.2 A5 F8.2)";
// Mid, count and exceedance take 7 + 6 + 7 columns, then a blank. The bar then fills an A58 field,
// so every class line has the same width whatever the bar's length.
constexpr std::string_view kClassLine = "(F7.3,I6,F7.3,\" \",A58)";
// Three fields of width 8 with three decimals, holding P90, P50 and P10 in that order.
constexpr std::string_view kThresholdLine = "(3F8.3)";
constexpr std::string_view kProductionLine =
    "(I3,\" production wells \",F7.1,\" MW \",F7.1,\" t/h brine\")";
constexpr std::string_view kReinjectionLine =
    "(I3,\" reinjection wells for \",F7.1,\" t/h brine\")";

// Plus-minus: byte 0xF1 of code page 437 on the console, spelt out in the
// file.
constexpr std::string_view kConsoleSign = "\x20\xF1\x20";
constexpr std::string_view kFileSign = " +/- ";

void WriteYears(const ReportFigures& figures, RecordOutput& out) {
  // Here both console records come before both file records. Only the yearly lines below alternate
  // console and file record by record.
  out.WriteFree(kConsole, 357, {});
  out.WriteFree(kConsole, 358, {kYearlyHeading});
  out.WriteFree(kReport, 359, {});
  out.WriteFree(kReport, 360, {kYearlyHeading});
  // Years are numbered from 1 and printed in the I2 field.
  int32_t i = 0;
  for (const YearFigures& year : figures.years) {
    ++i;
    out.WriteFormatted(kConsole, 369, kConsoleYearly,
                       {i, year.mean, kConsoleSign, year.spread});
    out.WriteFormatted(kReport, 370, kFileYearly,
                       {i, year.mean, kFileSign, year.spread});
  }
}

void WriteSummary(const ReportFigures& figures, RecordOutput& out) {
  const Summary& summary = figures.summary;
  out.WriteFree(kConsole, 373, {});
  // The console words this record as "in the … ( n )". The file record below says "in … ( n
  // wells)".
  out.WriteFree(kConsole, 375,
                {"Commisioning in the", summary.commissioning_year, "th year"});
  out.WriteFree(
      kConsole, 376,
      {"Make up wells in the", summary.first_makeup_year, "th and ",
       summary.second_makeup_year, "th year (", figures.nmakeup, ")"});
  out.WriteFree(kReport, 378, {});
  out.WriteFree(kReport, 379,
                {"Commisioning in the", summary.commissioning_year, "th year"});
  out.WriteFree(
      kReport, 380,
      {"Make up wells in ", summary.first_makeup_year, "th and ",
       summary.second_makeup_year, "th year (", figures.nmakeup, " wells)"});
}

void WriteHistogramAndThresholds(const ReportFigures& figures,
                                 RecordOutput& out) {
  out.WriteFree(kConsole, 407, {});
  out.WriteFree(kConsole, 408, {"IRR : "});
  out.WriteFree(kConsole, 409, {kHistogramHeading});
  out.WriteFree(kReport, 410, {});
  out.WriteFree(kReport, 411, {kHistogramHeading});
  out.WriteFree(kConsole, 412, {kRule});
  out.WriteFree(kReport, 413, {kRule});

  for (const ClassFigures& c : figures.classes) {
    // The bar is built once into a string that outlives both writes. That keeps bar_text pointing
    // at live text for the console and the file record.
    std::string bar = Bar(c.nbar);
    std::string_view bar_text = bar;
    out.WriteFormatted(kConsole, 431, kClassLine,
                       {c.mid, c.freq, c.exceedance, bar_text});
    out.WriteFormatted(kReport, 432, kClassLine,
                       {c.mid, c.freq, c.exceedance, bar_text});
  }

  // The closing rules come before the thresholds, which follow the last class line.
  out.WriteFree(kConsole, 434, {kRule});
  out.WriteFree(kReport, 435, {kRule});
  // The heading and the three rates go to the console first, then the same pair goes to the file.
  out.WriteFree(kConsole, 466, {kThresholdHeading});
  out.WriteFormatted(kConsole, 467, kThresholdLine,
                     {figures.p90, figures.p50, figures.p10});
  out.WriteFree(kReport, 468, {kThresholdHeading});
  out.WriteFormatted(kReport, 469, kThresholdLine,
                     {figures.p90, figures.p50, figures.p10});
}

}  // namespace

void WriteReportHeading(RecordOutput& out) {
  out.WriteFree(kConsole, 114, {});
  out.WriteFree(kConsole, 114, {kTitle});
  out.WriteFree(kConsole, 115, {kRule});
  out.WriteFree(kReport, 116, {});
  out.WriteFree(kReport, 116, {kTitle});
  out.WriteFree(kReport, 117, {kRule});
}

// The same formatted record goes to both channels; only the statement lines differ, 132 and 134.
void WriteProductionWells(const WellField& field, RecordOutput& out) {
  out.WriteFormatted(kConsole, 132, kProductionLine,
                     {field.nprod, field.totmw, field.brine});
  out.WriteFormatted(kReport, 134, kProductionLine,
                     {field.nprod, field.totmw, field.brine});
}

void WriteReinjectionWells(const WellField& field, RecordOutput& out) {
  out.WriteFormatted(kConsole, 145, kReinjectionLine,
                     {field.ninj, field.totinj});
  out.WriteFormatted(kReport, 147, kReinjectionLine,
                     {field.ninj, field.totinj});
}

// The order of the three calls fixes the order of the records in both copies.
void WriteResults(const ReportFigures& figures, RecordOutput& out) {
  WriteYears(figures, out);
  WriteSummary(figures, out);
  WriteHistogramAndThresholds(figures, out);
}

}  // namespace kestrune
