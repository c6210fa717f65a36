/*
 * Renders each workbench page as a complete HTML string: the file list, a project's values on a
 * form, its bytes as text, and a page of one message, plus the style sheet and script. Each page
 * is Begin, a body and End. Begin links the style sheet and a deferred script by path, and the
 * pages use no inline script or style attribute. File names, titles, values and messages pass
 * through EscapeText. Both project pages post to /project with the file's bytes in a hidden base
 * field and its name in a hidden source field.
 */
#include "server/pages.h"

#include <ctime>

#include "outputs/page/svg.h"
#include "server/form_codec.h"
#include "server/html_text.h"

namespace kestrune::server {
namespace {

// The title appears in the document title after EscapeText; the folder note in the navigation is
// left out when frame.folder is empty.
std::string Begin(const PageFrame& frame, std::string_view title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, "
         "initial-scale=1\">\n"
         "<title>" +
         EscapeText(title) +
         " - kestrune workbench</title>\n"
         "<link rel=\"stylesheet\" href=\"/static/workbench.css\">\n"
         "<script src=\"/static/workbench.js\" defer></script>\n"
         "</head>\n<body>\n"
         "<header><nav aria-label=\"Workbench\"><a href=\"/\">Files</a>" +
         (frame.folder.empty() ? std::string()
                               : " <span class=\"folder\">in " +
                                     EscapeText(frame.folder) + "</span>") +
         "</nav></header>\n<main>\n";
}

std::string End() { return "</main>\n</body>\n</html>\n"; }

// Upper-cases only a lower-case ASCII first letter; any other first byte, including the first byte
// of a multi-byte UTF-8 character, stays as it is.
std::string Capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
  return text;
}

// Examples: 0 with "error" gives "no errors", 1 gives "1 error", and 3 gives "3 errors".
std::string Counted(int n, const char* word) {
  if (n == 0) return std::string("no ") + word + "s";
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Below 10000, exact bytes. Below 10^7, KiB rounded to the nearest, so 10000 gives (10000 + 512) /
// 1024 = 10 KiB. Above that, MiB, adding half a MiB (1 << 19) before shifting by 20 to round to
// the nearest.
std::string SizeText(uint64_t bytes) {
  if (bytes < 10000) return std::to_string(bytes) + " bytes";
  if (bytes < 10000000) return std::to_string((bytes + 512) / 1024) + " KiB";
  return std::to_string((bytes + (1 << 19)) >> 20) + " MiB";
}

// Uses the server's local time zone; a time that localtime_r cannot convert gives an empty cell
// rather than an error.
std::string TimeText(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  tm local{};
  if (::localtime_r(&t, &local) == nullptr) return "";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The notice and the error of the last action, as a status line.
std::string Outcome(const ProjectView& view) {
  std::string html;
  // Either line, both or neither may appear; the roles status and alert make screen readers
  // announce them.
  if (!view.notice.empty()) {
    html += "<p class=\"notice-line\" role=\"status\">" +
            EscapeText(view.notice) + "</p>\n";
  }
  if (!view.error.empty()) {
    html += "<p class=\"error-line\" role=\"alert\"><strong>Error:</strong> " +
            EscapeText(view.error) + "</p>\n";
  }
  return html;
}

// A triple's three inputs get the suffixes -1, -2 and -3 from k + 1; a single value's input has
// none, and k is then ignored.
std::string FieldId(const FormField& field, int k) {
  std::string id = "f-" + IdOf(field.name);
  if (field.kind == FormField::Kind::kTriple) id += "-" + std::to_string(k + 1);
  return id;
}

// The check's findings as a list; each that concerns a field of the form
// links to its first input.
std::string CheckSection(const ProjectView& view,
                         const std::vector<FormGroup>* schema) {
  const ProjectForm& form = view.form;
  // Example: 1 error and 0 notices read "1 error, no notices."; the id check-summary is also named
  // in the aria-describedby of the text page's text area.
  std::string html =
      "<section class=\"check\" aria-labelledby=\"check-heading\">\n"
      "<h2 id=\"check-heading\">Check</h2>\n<p id=\"check-summary\">" +
      Capitalised(Counted(form.error_count, "error")) + ", " +
      Counted(form.notice_count, "notice") + ".</p>\n";
  if (form.findings.empty()) return html + "</section>\n";
  html += "<ul class=\"findings\">\n";
  for (const Finding& f : form.findings) {
    const bool error = f.severity == Finding::Severity::kError;
    std::string line = "<strong>" + std::string(error ? "Error" : "Notice") +
                       "</strong>, record " + std::to_string(f.record) + ": ";
    if (!f.names.empty()) line += EscapeText(f.names) + ": ";
    line += EscapeText(f.text);
    std::string target;
    if (schema != nullptr) {
      // Only the first name of a comma-separated list is looked up; with no comma, find gives npos
      // and the whole string is used.
      std::string first = f.names.substr(0, f.names.find(','));
      for (const FormGroup& g : *schema) {
        for (const FormField& field : g.fields) {
          // Every group is searched without stopping, so if a name occurred twice the last match
          // would win; with no match, or no schema on the text page, the finding stays plain text.
          if (field.name == first) target = FieldId(field, 0);
        }
      }
    }
    html += std::string("<li class=\"") + (error ? "error" : "notice") + "\">";
    html +=
        target.empty() ? line : "<a href=\"#" + target + "\">" + line + "</a>";
    html += "</li>\n";
  }
  return html + "</ul>\n</section>\n";
}

std::string SaveFields(const ProjectView& view, const std::string& view_name) {
  // The order of choice: a name typed before, then the opened file's name, then new.dat for a new
  // project.
  std::string name = view.save_name.empty()
                         ? (view.source.empty() ? "new.dat" : view.source)
                         : view.save_name;
  // The error paragraph's id joins aria-describedby only when that paragraph is written below.
  std::string described =
      view.save_error.empty() ? "save-help" : "save-help save-error";
  std::string html =
      "<fieldset class=\"save\">\n<legend>Save as</legend>\n"
      "<input type=\"hidden\" name=\"view\" value=\"" +
      view_name +
      "\">\n"
      "<label for=\"save-name\">File name</label>\n"
      "<input id=\"save-name\" name=\"saveas\" type=\"text\" value=\"" +
      EscapeText(name) + "\" aria-describedby=\"" + described + "\"" +
      (view.save_error.empty() ? "" : " aria-invalid=\"true\"") +
      " autocomplete=\"off\" spellcheck=\"false\">\n"
      "<p id=\"save-help\" class=\"help\">A name in the served folder. A "
      "file that is there is replaced only when you tick the box.</p>\n";
  if (!view.save_error.empty()) {
    html +=
        "<p id=\"save-error\" class=\"message error\"><strong>Error:"
        "</strong> " +
        EscapeText(view.save_error) + "</p>\n";
  }
  // The replace box is always written unticked, so every save that replaces a file needs a fresh
  // tick.
  html +=
      "<div class=\"choice\"><input id=\"save-replace\" name=\"replace\" "
      "type=\"checkbox\" value=\"1\"><label for=\"save-replace\">Replace the "
      "file if it exists</label></div>\n"
      "<button type=\"submit\" name=\"action\" value=\"save\">Save</button>\n"
      "</fieldset>\n";
  return html;
}

// Each optional part is added only when it is not empty; the record number always ends the text.
std::string HelpText(const FormField& field) {
  std::string help = field.description;
  if (!field.sign.empty()) help += " Sign: " + field.sign + ".";
  if (!field.whole_numbers.empty()) {
    help += " A whole number, " + field.whole_numbers + ".";
  }
  if (!field.plausible.empty()) help += " Plausible: " + field.plausible + ".";
  help += " Record " + std::to_string(field.record) + ".";
  return help;
}

// Input errors come first, then the check's errors, then its notices. With none of them, no list
// and no id are written, and QuantityFields then leaves the m- id out of aria-describedby.
std::string Messages(const std::string& id, const FieldState* state,
                     const std::vector<std::string>* input_errors) {
  std::string items;
  if (input_errors != nullptr) {
    for (const std::string& e : *input_errors) {
      items += "<li class=\"error\"><strong>Error:</strong> " + EscapeText(e) +
               "</li>\n";
    }
  }
  if (state != nullptr) {
    for (const std::string& e : state->errors) {
      items += "<li class=\"error\"><strong>Error:</strong> " + EscapeText(e) +
               "</li>\n";
    }
    for (const std::string& n : state->notices) {
      items += "<li class=\"notice\"><strong>Notice:</strong> " +
               EscapeText(n) + "</li>\n";
    }
  }
  if (items.empty()) return "";
  return "<ul id=\"" + id + "\" class=\"messages\">\n" + items + "</ul>\n";
}

// "-1 sd" with a minus sign.
const char* kPositionLabels[] = {("\xE2\x88\x92"
                                  "1 sd"),
                                 "Mean", "+1 sd"};

// The check's state and the submitted texts are both looked up by the field's name, and either may
// be missing.
std::string QuantityFields(const FormField& field, const ProjectView& view) {
  const std::string id = IdOf(field.name);
  auto state_it = view.form.fields.find(field.name);
  const FieldState* state =
      state_it == view.form.fields.end() ? nullptr : &state_it->second;
  auto errors_it = view.input_errors.find(field.name);
  const std::vector<std::string>* input_errors =
      errors_it == view.input_errors.end() ? nullptr : &errors_it->second;
  std::vector<std::string> texts;
  // Submitted texts win over the check's texts, so what was submitted is shown back as it was
  // typed.
  if (auto t = view.texts.find(field.name); t != view.texts.end()) {
    texts = t->second;
  } else if (state != nullptr) {
    texts = state->texts;
  }
  // Resizing pads missing texts with empty strings and drops any extra ones, so input(k) can index
  // texts for every k below ValueCount.
  texts.resize(static_cast<size_t>(field.ValueCount()));

  const std::string messages = Messages("m-" + id, state, input_errors);
  // All inputs of a field are marked invalid together, for input errors or check errors; notices
  // alone mark nothing.
  const bool invalid =
      input_errors != nullptr || (state != nullptr && !state->errors.empty());
  std::string described = "d-" + id;
  if (!messages.empty()) described += " m-" + id;
  // The lambda captures described and invalid by reference, so it must be called only after both
  // are final, as it is below.
  auto input = [&](int k) {
    return "<input id=\"" + FieldId(field, k) + "\" name=\"" +
           EscapeText(InputName(field, k)) + "\" type=\"text\" value=\"" +
           EscapeText(texts[static_cast<size_t>(k)]) +
           "\" aria-describedby=\"" + described + "\"" +
           (invalid ? " aria-invalid=\"true\"" : "") +
           " autocomplete=\"off\" spellcheck=\"false\">";
  };
  const std::string name_and_unit =
      "<span class=\"name\">" + EscapeText(field.name) +
      "</span> <span class=\"unit\">(" + EscapeText(field.unit) + ")</span>";
  std::string html = "<div class=\"quantity\">\n";
  // A triple becomes a fieldset whose legend names it, with its three inputs labelled from
  // kPositionLabels; a single value gets one label.
  if (field.kind == FormField::Kind::kTriple) {
    html += "<fieldset class=\"triple\">\n<legend>" + name_and_unit +
            "</legend>\n<div class=\"values\">\n";
    for (int k = 0; k < 3; ++k) {
      html += "<div class=\"value\"><label for=\"" + FieldId(field, k) + "\">" +
              kPositionLabels[k] + "</label>\n" + input(k) + "</div>\n";
    }
    html += "</div>\n";
  } else {
    html += "<label for=\"" + FieldId(field, 0) + "\">" + name_and_unit +
            "</label>\n" + input(0) + "\n";
  }
  html += "<p id=\"d-" + id + "\" class=\"help\">" +
          EscapeText(HelpText(field)) + "</p>\n" + messages;
  // The triple's fieldset closes after the help and the messages, keeping them inside the group
  // they describe.
  if (field.kind == FormField::Kind::kTriple) html += "</fieldset>\n";
  return html + "</div>\n";
}

// what goes in unescaped; the callers shown pass only the literals form and text.
std::string Heading(const ProjectView& view, std::string_view what) {
  std::string name = view.source.empty() ? "New project" : view.source;
  return "<h1>" + EscapeText(name) + " <span class=\"view\">(" +
         std::string(what) + ")</span></h1>\n" + "<p class=\"project-title\">" +
         EscapeText(view.form.title) + "</p>\n";
}

std::string HiddenSource(const ProjectView& view) {
  return "<input type=\"hidden\" name=\"source\" value=\"" +
         EscapeText(view.source) + "\">\n";
}

}  // namespace

// more marks a listing cut off at ServedFolder::kMaxListed, and the note quotes that bound.
std::string FilesPage(const PageFrame& frame,
                      const std::vector<ServedFolder::Entry>& files,
                      bool more) {
  std::string html = Begin(frame, "Files");
  html += "<h1>Files</h1>\n<p>The files of <span class=\"folder\">" +
          EscapeText(frame.folder) +
          "</span>. Open one to see its values on a form, check it, change "
          "it and save it under a new name; or <a href=\"/new\">start a new "
          "project</a> from the template.</p>\n";
  if (files.empty()) {
    html += "<p>The folder holds no regular file.</p>\n";
  } else {
    html +=
        "<table class=\"files\">\n<caption>Regular files, by name</caption>\n"
        "<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">Size</th>"
        "<th scope=\"col\">Modified</th></tr></thead>\n<tbody>\n";
    for (const ServedFolder::Entry& e : files) {
      // The name goes through PercentEncode for the link's query and through EscapeText for the
      // visible text.
      html += "<tr><td><a href=\"/project?file=" + PercentEncode(e.name) +
              "\">" + EscapeText(e.name) + "</a></td><td>" + SizeText(e.size) +
              "</td><td>" + TimeText(e.modified) + "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
  }
  if (more) {
    html += "<p>The folder holds more files than this page lists (" +
            std::to_string(ServedFolder::kMaxListed) + ").</p>\n";
  }
  return html + End();
}

std::string FormPage(const PageFrame& frame,
                     const std::vector<FormGroup>& schema,
                     const ProjectView& view) {
  std::string html =
      Begin(frame, (view.source.empty() ? "New project" : view.source) +
                       std::string(": form"));
  html += Heading(view, "form") + Outcome(view) + CheckSection(view, &schema);
  // The base field holds Base64Encode of the bytes, so every post from this form carries the bytes
  // the page was made from.
  html +=
      "<form method=\"post\" action=\"/project\" class=\"project\" "
      "novalidate>\n<input type=\"hidden\" name=\"base\" value=\"" +
      Base64Encode(view.bytes) + "\">\n" + HiddenSource(view);
  html +=
      "<h2>Values</h2>\n<p class=\"help\">A triple is three values: one "
      "standard deviation below the mean, the mean, one above it.</p>\n";
  // Groups and fields appear in schema order; each input's id comes from FieldId, the same ids
  // that CheckSection's links point to.
  for (const FormGroup& group : schema) {
    html += "<fieldset class=\"group\">\n<legend>" +
            EscapeText(Capitalised(group.name)) + "</legend>\n";
    for (const FormField& field : group.fields) {
      html += QuantityFields(field, view);
    }
    html += "</fieldset>\n";
  }
  // Both buttons submit the same form, and the button's value selects the action.
  html +=
      "<div class=\"actions\">\n"
      "<button type=\"submit\" name=\"action\" value=\"check\">Check the "
      "changes</button>\n"
      "<button type=\"submit\" name=\"action\" value=\"text\">Show as "
      "text</button>\n</div>\n";
  html += SaveFields(view, "form") + "</form>\n";
  return html + End();
}

std::string TextPage(const PageFrame& frame, const ProjectView& view) {
  std::string html =
      Begin(frame, (view.source.empty() ? "New project" : view.source) +
                       std::string(": text"));
  // Bytes that are not UTF-8 make the text area read-only and unnamed, so a submit sends no text
  // field for them.
  const bool editable = IsUtf8(view.bytes);
  html += Heading(view, "text") + Outcome(view) + CheckSection(view, nullptr);
  // eol records whether the bytes use CRLF and is posted together with the text.
  html +=
      "<form method=\"post\" action=\"/project\" class=\"project-text\">\n"
      "<input type=\"hidden\" name=\"base\" value=\"" +
      Base64Encode(view.bytes) + "\">\n" + HiddenSource(view) +
      "<input type=\"hidden\" name=\"eol\" value=\"" +
      (UsesCrLf(view.bytes) ? "crlf" : "lf") + "\">\n";
  html += "<label for=\"text\">The project file</label>\n";
  if (!editable) {
    html +=
        "<p id=\"text-help\" class=\"help\">This file holds bytes that are "
        "not UTF-8 (its free-text lines were written in another encoding). "
        "They show here as \xEF\xBF\xBD; a browser would change them, so the "
        "text cannot be edited here. The form keeps them as they are.</p>\n";
  } else {
    html +=
        "<p id=\"text-help\" class=\"help\">The file's 49 records, one a "
        "line. Line ends are kept as the file has them.</p>\n";
  }
  // A text area drops one line feed right after its start tag: one is
  // written there, so that a file that begins with an empty line keeps it.
  html += std::string("<textarea id=\"text\" ") +
          (editable ? "name=\"text\" " : "readonly ") +
          "rows=\"52\" cols=\"90\" spellcheck=\"false\" "
          "aria-describedby=\"text-help check-summary\">\n" +
          EscapeText(view.bytes) + "</textarea>\n";
  html +=
      "<div class=\"actions\">\n"
      "<button type=\"submit\" name=\"action\" value=\"form\">Check and show "
      "on the form</button>\n</div>\n";
  html += SaveFields(view, "text") + "</form>\n";
  return html + End();
}

// Title and text are both escaped; the title serves both as the document title and as the heading.
std::string MessagePage(const PageFrame& frame, std::string_view title,
                        std::string_view text) {
  return Begin(frame, title) + "<h1>" + EscapeText(title) + "</h1>\n<p>" +
         EscapeText(text) + "</p>\n" + End();
}

// input.changed is the class the script toggles, and input[aria-invalid=true] matches the
// attribute that QuantityFields writes on fields with errors.
std::string_view StyleSheet() {
  return R"(:root { color: #1a1a1a; background: #ffffff; font-family: system-ui, sans-serif; line-height: 1.4; }
body { margin: 0 auto; max-width: 62rem; padding: 0 1rem 3rem; }
header nav { padding: 0.6rem 0; border-bottom: 1px solid #767676; margin-bottom: 1rem; }
a { color: #0b4fa8; }
a:focus, input:focus, button:focus, textarea:focus { outline: 3px solid #0b4fa8; outline-offset: 1px; }
.folder, .view, .unit { color: #4a4a4a; }
.project-title { font-style: italic; }
table.files { border-collapse: collapse; width: 100%; }
table.files th, table.files td { text-align: left; padding: 0.3rem 0.6rem; border-bottom: 1px solid #c8c8c8; }
caption { text-align: left; font-weight: bold; padding: 0.3rem 0; }
fieldset { border: 1px solid #767676; margin: 0 0 1rem; padding: 0.6rem 1rem; }
fieldset.group > legend { font-size: 1.15rem; font-weight: bold; }
fieldset.triple { border: none; margin: 0; padding: 0; }
fieldset.triple > legend { padding: 0; }
.quantity { margin: 0.6rem 0 1rem; }
.quantity > label, fieldset.triple > legend { display: block; font-weight: bold; }
.values { display: flex; gap: 1rem; flex-wrap: wrap; }
.value label { display: block; }
input[type=text] { font: inherit; padding: 0.2rem 0.3rem; border: 1px solid #595959; width: 9rem; }
#save-name { width: 20rem; }
input[aria-invalid=true] { border: 2px solid #b00020; }
input.changed { background: #fff6d6; }
.help { margin: 0.2rem 0; color: #3d3d3d; font-size: 0.95rem; }
.messages { margin: 0.3rem 0; padding-left: 1.2rem; }
.error, .error-line { color: #b00020; }
.notice, .notice-line { color: #6b4400; }
.findings li { margin: 0.2rem 0; }
.actions { margin: 1rem 0; display: flex; gap: 0.6rem; }
button { font: inherit; padding: 0.3rem 0.8rem; }
textarea { font-family: ui-monospace, monospace; font-size: 0.9rem; width: 100%; box-sizing: border-box; }
.choice { margin: 0.4rem 0; }
)";
}

// defaultValue is the value the page was sent with, so a field typed back to it loses its mark.
// Only the project form's text inputs whose names begin with v., and the text area, count as
// changes. A submit sets leaving, so posting does not trigger the prompt.
std::string_view Script() {
  return R"(// Marks the fields whose value differs from the page's, and asks before
// leaving a page with unsaved changes. The page works without it.
"use strict";
document.addEventListener("DOMContentLoaded", () => {
  let leaving = false;
  const changed = () => Array.from(document.querySelectorAll("form.project input[type=text][name^='v.'], #text"))
      .some((e) => e.value !== e.defaultValue);
  document.addEventListener("input", (event) => {
    const e = event.target;
    if (e.matches && e.matches("form.project input[type=text][name^='v.']")) {
      e.classList.toggle("changed", e.value !== e.defaultValue);
    }
  });
  document.addEventListener("submit", () => { leaving = true; });
  window.addEventListener("beforeunload", (event) => {
    if (!leaving && changed()) event.preventDefault();
  });
});
)";
}

}  // namespace kestrune::server
