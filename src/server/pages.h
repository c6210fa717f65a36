// The workbench's pages: HTML written on the server that works without
// script (a small script, workbench.js, only marks changed fields and asks
// before leaving unsaved changes), and that asks for nothing from any
// other origin: one style sheet and one script of this server.
//
// Every input has its label, every group of inputs its fieldset and
// legend, and every input points (aria-describedby) at its help and at the
// check's messages about it; a message says "Error" or "Notice" in words,
// not only by colour.
#ifndef KESTRUNE_SERVER_PAGES_H_
#define KESTRUNE_SERVER_PAGES_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/form_schema.h"
#include "server/project_form.h"
#include "server/served_folder.h"

namespace kestrune::server {

// What every page shows of the server.
struct PageFrame {
  std::string folder;  // the served folder's path; empty: not shown
};

// The regular files of the folder, each a link to its form.
std::string FilesPage(const PageFrame& frame,
                      const std::vector<ServedFolder::Entry>& files, bool more);

// A project on the form or as text, with what came of the last action.
struct ProjectView {
  std::string source;  // its file's name in the folder; empty for a new one
  std::string bytes;   // the file the page shows (and a form edits)
  ProjectForm form;    // its values and its check
  // A submitted form that could not be used: the texts to show again and
  // why, by quantity name (project_form.h).
  std::map<std::string, std::vector<std::string>, std::less<>> texts;
  std::map<std::string, std::vector<std::string>, std::less<>> input_errors;
  std::string notice;  // what came of the last action ("Saved as a.dat.")
  std::string error;   // why the last action was refused
  std::string save_name;
  std::string save_error;  // beside the save-as name
};

std::string FormPage(const PageFrame& frame,
                     const std::vector<FormGroup>& schema,
                     const ProjectView& view);

// The file as text in a text area; a file that is not UTF-8 is shown but
// cannot be edited there (a browser would change its bytes).
std::string TextPage(const PageFrame& frame, const ProjectView& view);

// A page that says why a request was not served. A refusal made before
// the request is known to come from the user shows no folder.
std::string MessagePage(const PageFrame& frame, std::string_view title,
                        std::string_view text);

// The style sheet and the script.
std::string_view StyleSheet();
std::string_view Script();

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_PAGES_H_
