// The report page's table of the run's inputs: the project file's title
// line and every quantity by name, with what it is, its unit and its value
// as the file would hold it, grouped as a person reads a project (field,
// drilling, plant, schedule, economics, run settings). A value the command
// line changed is marked with a sign and words, not by colour alone, and
// shows the value the file holds beside it.
#ifndef KESTRUNE_OUTPUTS_PAGE_INPUTS_SECTION_H_
#define KESTRUNE_OUTPUTS_PAGE_INPUTS_SECTION_H_

#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// The section "inputs" with its table "table-inputs". Nothing when the
// page has no inputs (a run not from a project file).
void InputsSection(const PageData& data, std::string& page);

// The marker of a changed value, "●".
extern const char kChangedMark[];

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_INPUTS_SECTION_H_
