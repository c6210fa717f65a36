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

#include "project/outcomes.h"
#include "project/project.h"
#include "textio/io.h"

namespace kestrune {

// The heading: an empty record, the title and a rule line, on the console
// (lines 114, 114, 115) and then in the report file (lines 116, 116, 117).
// Precondition: unit 2 is connected.
void WriteReportHeading(Io& io);

// Computes and writes the statistics of the run: `nyear` yearly records
// (each year's records written before the next year is computed), the
// summary of the last realisation (commissioning time `tcom`, `nmakeup`
// wells in its last make-up batch), `project.nclass` histogram classes
// (each class's exceedance probability and bar formed just before its
// records) and the P90, P50 and P10 rates of return.
// Preconditions: unit 2 is connected; outcomes holds project.nreal >= 1
// solved realisations with their extreme rates; 1 <= project.nclass;
// 0 <= nyear <= 60.
void WriteResults(const Project& project, const Outcomes& outcomes,
                  int32_t nyear, float tcom, int32_t nmakeup, Io& io);

}  // namespace kestrune

#endif  // KESTRUNE_RESULTS_REPORT_H_
