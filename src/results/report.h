// The report: its heading, and everything after the last realisation (the
// yearly cash flow with its spread, the commissioning and make-up summary,
// the histogram of the rates of return and the three threshold rates),
// written record by record to the console and to the report file (unit 2),
// each record to the console first and then to the file.
//
// The two copies differ in the sign between a yearly mean and its spread
// (the code page 437 byte 0xF1 on the console, "+/-" in the file), in the
// wording of the make-up record, and in a line "IRR : " that only the
// console gets. Every record carries its own statement line, which the
// error report shows when the write fails (a failed write ends the program
// by throwing ProgramEnd).
#ifndef KESTRUNE_RESULTS_REPORT_H_
#define KESTRUNE_RESULTS_REPORT_H_

#include <cstdint>

#include "model/field_sizing.h"
#include "results/statistics.h"
#include "textio/record_output.h"

namespace kestrune {

// The heading: an empty record, the title and a rule line, on the console
// (lines 114, 114, 115) and then in the report file (lines 116, 116, 117).
void WriteReportHeading(RecordOutput& out);

// The well field's two records, each on the console and then in the report
// file: the production wells (lines 132 and 134), written once production
// drilling is done, and the reinjection wells (lines 145 and 147), written
// once the field is complete.
void WriteProductionWells(const WellField& field, RecordOutput& out);
void WriteReinjectionWells(const WellField& field, RecordOutput& out);

// Writes the figures of the run: the yearly records, the summary of the
// last realisation, the histogram classes and the P90, P50 and P10 rates of
// return, each record to the console and then to the report file.
void WriteResults(const ReportFigures& figures, RecordOutput& out);

}  // namespace kestrune

#endif  // KESTRUNE_RESULTS_REPORT_H_
