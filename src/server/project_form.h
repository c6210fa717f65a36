// A project file as the workbench's form shows it, and the form's fields
// turned back into a project file.
//
// The form shows every value as the file writes it (the text of its own
// item, "1.5D-2" as it stands; a value given by a repeat count or left
// empty as the reader takes it), and beside each quantity the check's
// errors and notices about it (project/project_check.h). A submitted form
// changes exactly the values whose text differs from what the form showed
// for the same file; each is read as `kestrune set` reads NAME=VALUE, and
// the changes are written by the editor that `set` uses
// (project/project_edit.h), so the new file is byte for byte what
// `kestrune set FILE NAME=VALUE... -o OUT` writes. A field the form does
// not send keeps its value.
//
// Input names: "v.NAME" for one value, "v.NAME.1" to "v.NAME.3" for the
// three values of a triple.
#ifndef KESTRUNE_SERVER_PROJECT_FORM_H_
#define KESTRUNE_SERVER_PROJECT_FORM_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_scan.h"
#include "server/form_codec.h"
#include "server/form_schema.h"

namespace kestrune::server {

std::string InputName(const FormField& field, int k);

// One quantity on the form.
struct FieldState {
  std::vector<std::string> texts;  // what its inputs show
  std::vector<std::string> errors;
  std::vector<std::string> notices;
};

struct ProjectForm {
  std::string title;                                      // the first record
  std::map<std::string, FieldState, std::less<>> fields;  // by name
  // Every finding of the check, in the file's order, and those that
  // concern no quantity of the form.
  std::vector<Finding> findings;
  std::vector<Finding> general;
  int error_count = 0;
  int notice_count = 0;
};

// The texts the form shows for each quantity of `text`, by name. A
// quantity whose record the file does not reach has none.
std::map<std::string, std::vector<std::string>, std::less<>> ShownTexts(
    const ProjectText& text);

// The form of `text`: its values and its check, each finding beside the
// quantities it names.
ProjectForm FormOf(const ProjectText& text);

// A submitted form made into a project file.
struct FormEdit {
  // What each field of the schema holds after the submission (the
  // submitted text, or the shown one where none came), by name.
  std::map<std::string, std::vector<std::string>, std::less<>> texts;
  // Why a field's submitted value cannot be used, by name.
  std::map<std::string, std::vector<std::string>, std::less<>> errors;
  // Why the editor could not write the changes (the file has an error
  // that it keeps), or empty.
  std::string refusal;
  // The new file, when every changed value reads and the editor wrote it;
  // the base's own bytes when nothing changed.
  std::optional<std::string> text;
  int changed = 0;  // quantities changed
};

FormEdit EditFromForm(const ProjectText& base,
                      const std::vector<FormGroup>& schema,
                      const FormFields& form);

// Line ends through a text area. A browser sends every line end of a text
// area as CR LF, whatever the file had; the file's own kind is kept by
// sending it beside the text.
bool UsesCrLf(std::string_view bytes);  // every line feed follows a CR
std::string FromTextArea(std::string_view submitted, bool crlf);

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_PROJECT_FORM_H_
