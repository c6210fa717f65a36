// Texts written from the table of quantities: a new project file whose
// label lines say what each value is, and the reference of the project
// file's records for the README and the manual page.
#ifndef KESTRUNE_PROJECT_PROJECT_TEMPLATE_H_
#define KESTRUNE_PROJECT_PROJECT_TEMPLATE_H_

#include <string>

#include "project/quantities.h"

namespace kestrune {

// The 49 records of a plausible project, line feed endings. Record 1 is
// the title; every other free-text record is a heading or the label of the
// value record after it: each quantity's name, what it is, its unit and
// its sign, and for a triple the order of its three values.
std::string TemplateProjectText();

// The template's values.
ProjectValues TemplateValues();

// The label line a template gives value record `record`.
std::string LabelOf(int record);

// Every record as a Markdown table (one row per quantity, one per run of
// free-text records).
std::string ReferenceMarkdown();

// The same as manual page text (tagged paragraphs).
std::string ReferenceRoff();

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_TEMPLATE_H_
