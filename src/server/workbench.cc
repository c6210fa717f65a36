/*
 * Answers each request the workbench receives. Handle runs the request checks, routes by method
 * and path, and hands each route to one private method that builds an HttpResponse. Form posts go
 * through ProjectOfPost, which takes the project from the text area, from a base64 copy or from a
 * folder file, and applies the form's changes. PostProject then checks, shows or saves that
 * project, while PostRun and PostCompare work out the realisations and pass the work to Study.
 * Study submits the study through the run queue and turns its outcome into a response; Refused
 * builds the plain message pages, which carry no folder path.
 */
#include "server/workbench.h"

#include <limits>
#include <memory>

#include "project/project_scan.h"
#include "project/project_template.h"
#include "server/pages.h"
#include "server/project_form.h"

namespace kestrune::server {
namespace {

// The title of a refusal's page. A 500, and any status not listed here, gets "Failed".
const char* TitleOfStatus(int status) {
  switch (status) {
    case 400:
      return "Bad request";
    case 403:
      return "Refused";
    case 404:
      return "Not found";
    case 405:
      return "Method not allowed";
    case 409:
      return "Conflict";
    case 413:
      return "Too large";
    case 415:
      return "Not a form";
    case 421:
      return "Not this server";
    case 422:
      return "Cannot be used";
    case 501:
      return "Not available";
    case 503:
      return "Busy";
    default:
      return "Failed";
  }
}

// A whole number from 1 to 2^31 - 1 written in digits, or nothing.
std::optional<int64_t> PositiveWhole(std::string_view text) {
  // A number of more than ten digits cannot be at most 2147483647, so the length test keeps n
  // within int64_t before the range test runs. Ten nines give 9999999999, which the last test
  // refuses. Signs and spaces fail the digit test, while leading zeros pass, so "007" gives 7.
  if (text.empty() || text.size() > 10) return {};
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return {};
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > std::numeric_limits<int32_t>::max()) return {};
  return n;
}

// The number a run setting gives, `fallback` when the form leaves it out
// or empty, or nothing (with the reason) when it is no whole number.
std::optional<int64_t> Setting(const FormFields& form, std::string_view name,
                               int64_t fallback, std::string* error) {
  // A repeated setting is refused rather than having one of its values chosen. The fallback is
  // returned as given, without the range test.
  if (form.Repeated(name)) {
    *error = std::string(name) + " is given twice.";
    return {};
  }
  std::optional<std::string_view> text = form.One(name);
  if (!text || text->empty()) return fallback;
  std::optional<int64_t> n = PositiveWhole(*text);
  // On failure `error` holds the reason and the empty optional goes back, so callers test the
  // result, not the string.
  if (!n) {
    *error = std::string(name) + " must be a whole number from 1 to " +
             std::to_string(std::numeric_limits<int32_t>::max()) + ".";
  }
  return n;
}

// The project's own realisation count: the integer the scan finds for the quantity named nreal,
// read from the bytes given. When the edited bytes are passed, a form's change to nreal counts.
int32_t RealisationsOf(const std::string& bytes) {
  const ProjectQuantity* nreal = FindQuantity("nreal");
  ProjectScan scan = ScanProject(ProjectText(bytes));
  return scan.values[QuantityIndex(*nreal)].integer;
}

}  // namespace

// One POSTed project as ProjectOfPost builds it. `source` is the name shown and used for saving.
// `from_text` marks a project taken from the text area, which gets no form changes. `edit` holds
// the outcome of applying the form's fields. `usable` is false only when that edit produced no
// text, and then `bytes` equals `base`.
struct Workbench::Project {
  std::string source;
  std::string base;   // the file before the form's changes
  std::string bytes;  // after them
  bool from_text = false;
  FormEdit edit;
  bool usable = false;
};

// Keeps a reference to `folder` and the raw `studies` and `queue` pointers without owning them, so
// each must outlive the workbench. The schema and settings are copied.
Workbench::Workbench(const ServedFolder& folder, std::vector<FormGroup> schema,
                     WorkbenchSettings settings, StudyActions* studies,
                     RunQueue* queue,
                     std::function<void(const std::string&)> log)
    : folder_(folder),
      schema_(std::move(schema)),
      settings_(std::move(settings)),
      studies_(studies),
      queue_(queue),
      log_(std::move(log)) {}

// Port 8080 gives "kestrune-8080".
std::string Workbench::CookieName() const {
  return "kestrune-" + std::to_string(settings_.listen.port);
}

HttpResponse Workbench::Page(int status, std::string body) const {
  HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// Builds the message page for a refusal with an empty frame. A 405 also names, in Allow, the
// methods this server answers.
HttpResponse Workbench::Refused(const Refusal& refusal) const {
  // The page tells nothing of the folder: it may answer anyone.
  HttpResponse response =
      Page(refusal.status,
           MessagePage({}, TitleOfStatus(refusal.status), refusal.text));
  if (refusal.status == 405) {
    response.headers.emplace_back("Allow", "GET, HEAD, POST");
  }
  return response;
}

// The order matters. Method and Host come first for every request, so even the static files and
// the token link need the right Host. Those three are served before the cross-origin and token
// checks, because a browser opening the printed link has no cookie yet. Safe requests that pass
// every check are routed before any body is looked at.
HttpResponse Workbench::Handle(const HttpRequest& request) const {
  const Protections& on = settings_.protections;
  if (std::optional<Refusal> r = CheckMethod(request)) return Refused(*r);
  if (on.host) {
    if (std::optional<Refusal> r = CheckHost(request, settings_.listen)) {
      return Refused(*r);
    }
  }
  std::optional<Target> target = ParseTarget(request.target);
  if (!target) {
    return Refused({400,
                    "The request's target is not a path of this "
                    "server with a query that decodes."});
  }
  const std::string& path = target->path;
  if (request.IsSafe() && path == "/static/workbench.css") {
    HttpResponse css = Page(200, std::string(StyleSheet()));
    css.content_type = "text/css; charset=utf-8";
    return css;
  }
  if (request.IsSafe() && path == "/static/workbench.js") {
    HttpResponse js = Page(200, std::string(Script()));
    js.content_type = "text/javascript; charset=utf-8";
    return js;
  }
  // The token link is only a safe request to / that carries a token. Without one, / is the file
  // list and needs the cookie.
  if (request.IsSafe() && path == "/" && target->query.One("token")) {
    return TokenLink(target->query);
  }
  if (on.cross_origin) {
    if (std::optional<Refusal> r = CheckCrossOrigin(request)) {
      return Refused(*r);
    }
  }
  if (on.token) {
    if (std::optional<Refusal> r =
            CheckToken(request, settings_.token, CookieName())) {
      return Refused(*r);
    }
  }
  if (request.IsSafe()) {
    if (path == "/") return Files();
    if (path == "/project") return ShowProject(target->query);
    if (path == "/new") return NewProject();
    return Refused({404, "This server has no page " + path + "."});
  }
  // Only a request that is not safe gets here. Its body must pass CheckFormBody and decode as a
  // form before the path is looked at, so an unknown path with a bad body gets 415 or 400, not
  // 404.
  if (std::optional<Refusal> r = CheckFormBody(request)) return Refused(*r);
  std::optional<FormFields> form = DecodeForm(request.body);
  if (!form) {
    return Refused({400, "The request's body is not a form that decodes."});
  }
  if (path == "/project") return PostProject(*form);
  if (path == "/run") return PostRun(*form);
  if (path == "/compare") return PostCompare(*form);
  return Refused({404, "This server takes no form at " + path + "."});
}

HttpResponse Workbench::TokenLink(const FormFields& query) const {
  std::optional<std::string_view> token = query.One("token");
  // A wrong or missing token sets no cookie.
  if (!token || !SameToken(*token, settings_.token)) {
    return Refused({403,
                    "This link's token is not this server's. Open the link "
                    "that kestrune serve printed when it started."});
  }
  // Only a path of this server: not "//host", which a browser would take
  // for another server.
  std::string next = "/";
  if (std::optional<std::string_view> wanted = query.One("next")) {
    // "/project?file=p.dat" is kept. "/" alone, "x", "//host" and "/\host" all leave next as "/",
    // as does any target ParseTarget cannot read.
    if (wanted->size() > 1 && (*wanted)[0] == '/' && (*wanted)[1] != '/' &&
        wanted->find('\\') == std::string_view::npos && ParseTarget(*wanted)) {
      next = std::string(*wanted);
    }
  }
  HttpResponse response = SeeOther(next);
  // The cookie holds the token itself under this port's name. HttpOnly keeps it from page scripts,
  // and SameSite=Strict keeps browsers from sending it with requests from other sites.
  response.headers.emplace_back("Set-Cookie",
                                CookieName() + "=" + settings_.token +
                                    "; Path=/; HttpOnly; SameSite=Strict");
  return response;
}

// The folder listing. `more` is whatever List reports alongside the entries, and it is passed on
// to the page.
HttpResponse Workbench::Files() const {
  bool more = false;
  std::vector<ServedFolder::Entry> files = folder_.List(&more);
  return Page(200, FilesPage({folder_.path()}, files, more));
}

bool Workbench::ReadFile(std::string_view name, std::string* bytes,
                         HttpResponse* refused) const {
  // The name check runs only when its protection is on. Either way, the folder's own Read decides
  // whether the name is a regular file of the folder and whether it fits `max_file_bytes`.
  if (settings_.protections.names) {
    if (std::optional<Refusal> r = CheckName(name)) {
      *refused = Refused(*r);
      return false;
    }
  }
  using Status = ServedFolder::ReadResult::Status;
  ServedFolder::ReadResult read = folder_.Read(name, settings_.max_file_bytes);
  const std::string shown(name);
  switch (read.status) {
    case Status::kRead:
      *bytes = std::move(read.bytes);
      return true;
    case Status::kMissing:
      *refused = Refused({404, "The folder holds no file " + shown + "."});
      return false;
    case Status::kNotRegular:
      *refused = Refused(
          {403, shown +
                    " is not a regular file of the folder (a symbolic link, "
                    "a folder, a device or a FIFO): it is not opened."});
      return false;
    case Status::kTooLarge:
      *refused = Refused({422, shown + " is larger than any project file (" +
                                   std::to_string(settings_.max_file_bytes) +
                                   " bytes)."});
      return false;
    // A read that failed for any other cause falls out of the switch into a 500. Unlike the
    // refusals, that page shows the folder and the error text.
    case Status::kFailed:
      break;
  }
  *refused = Page(500, MessagePage({folder_.path()}, "Failed",
                                   "Cannot read " + shown + ": " + read.error));
  return false;
}

// The file named by `file` is shown on the form page, or on the text page when view=text. `saved`
// is tested only for presence; it adds the notice that the 303 after a save asks for.
HttpResponse Workbench::ShowProject(const FormFields& query) const {
  std::optional<std::string_view> name = query.One("file");
  if (!name) return Refused({400, "Which file? The link names none."});
  ProjectView view;
  HttpResponse refused;
  if (!ReadFile(*name, &view.bytes, &refused)) return refused;
  view.source = std::string(*name);
  view.form = FormOf(ProjectText(view.bytes));
  if (query.One("saved")) view.notice = "Saved as " + view.source + ".";
  std::optional<std::string_view> shown = query.One("view");
  if (shown && *shown == "text") {
    return Page(200, TextPage({folder_.path()}, view));
  }
  return Page(200, FormPage({folder_.path()}, schema_, view));
}

// /new starts from the template project. It has no source, so a save must name a file.
HttpResponse Workbench::NewProject() const {
  ProjectView view;
  view.bytes = TemplateProjectText();
  view.form = FormOf(ProjectText(view.bytes));
  return Page(200, FormPage({folder_.path()}, schema_, view));
}

// The source follows a fixed precedence: text, then base, then file. A text-area project is taken
// as typed, with line ends chosen by eol, and any v.* fields are ignored. Bytes from base or file
// get the form's changes through EditFromForm. True means `project` is filled, though it may not
// be usable; false means `refused` holds the response.
bool Workbench::ProjectOfPost(const FormFields& form, Project* project,
                              HttpResponse* refused) const {
  // Each of these fields may appear at most once, so no value is silently preferred over another.
  for (const char* single : {"base", "file", "text", "source", "eol"}) {
    if (form.Repeated(single)) {
      *refused =
          Refused({400, std::string("The form sends ") + single + " twice."});
      return false;
    }
  }
  if (std::optional<std::string_view> source = form.One("source")) {
    // An empty source is allowed, for a project that has no name yet; a non-empty one is checked
    // like any other name.
    if (!source->empty() && settings_.protections.names) {
      if (std::optional<Refusal> r = CheckName(*source)) {
        *refused = Refused(*r);
        return false;
      }
    }
    project->source = std::string(*source);
  }
  if (std::optional<std::string_view> text = form.One("text")) {
    std::optional<std::string_view> eol = form.One("eol");
    // Only eol=crlf makes FromTextArea keep CR LF; any other value, or no eol, passes false.
    project->base = FromTextArea(*text, eol && *eol == "crlf");
    project->bytes = project->base;
    project->from_text = true;
    project->usable = true;
    return true;
  }
  if (std::optional<std::string_view> base = form.One("base")) {
    std::optional<std::string> bytes = Base64Decode(*base);
    if (!bytes) {
      *refused = Refused({400, "The form's project (base) does not decode."});
      return false;
    }
    project->base = std::move(*bytes);
  } else if (std::optional<std::string_view> file = form.One("file")) {
    if (!ReadFile(*file, &project->base, refused)) return false;
    // A non-empty source from the form wins over the name of the file read, so `source` keeps the
    // form's name.
    if (project->source.empty()) project->source = std::string(*file);
  } else {
    *refused =
        Refused({400, "The form carries no project: no base, file or text."});
    return false;
  }
  project->edit = EditFromForm(ProjectText(project->base), schema_, form);
  // The project is usable exactly when the edit yielded text. Otherwise bytes fall back to the
  // unedited base, so the page can still show the file.
  project->usable = project->edit.text.has_value();
  project->bytes = project->usable ? *project->edit.text : project->base;
  return true;
}

// The action picks the answer. Check (the default when none is sent), form and text show the
// project on one of the two pages with status 200. Save writes the project to the folder, and
// anything else is a 400.
HttpResponse Workbench::PostProject(const FormFields& form) const {
  Project project;
  HttpResponse refused;
  if (!ProjectOfPost(form, &project, &refused)) return refused;
  const PageFrame frame{folder_.path()};
  std::optional<std::string_view> action = form.One("action");
  const std::string what = action ? std::string(*action) : "check";

  ProjectView view;
  view.source = project.source;
  if (!project.usable) {
    // The form as it was sent, with why it cannot be used.
    view.bytes = project.base;
    view.form = FormOf(ProjectText(view.bytes));
    view.texts = project.edit.texts;
    view.input_errors = project.edit.errors;
    // A refusal text from the edit takes precedence over the per-field errors in the message
    // shown.
    view.error =
        !project.edit.refusal.empty()
            ? "The changes cannot be written: " + project.edit.refusal +
                  ". Put the file right in the text view."
            : "Some values cannot be used; the messages beside "
              "them say why.";
    return Page(422, FormPage(frame, schema_, view));
  }
  view.bytes = project.bytes;
  view.form = FormOf(ProjectText(view.bytes));
  // Two changed quantities give "2 quantities changed (not saved yet)."
  if (project.edit.changed > 0) {
    view.notice = std::to_string(project.edit.changed) +
                  (project.edit.changed == 1 ? " quantity" : " quantities") +
                  " changed (not saved yet).";
  }
  std::optional<std::string_view> shown = form.One("view");
  // A save answers on the page it came from: the text page only when the form says view=text, so a
  // save error shows where the user was typing.
  const bool text_view =
      (what == "text") || (what == "save" && shown && *shown == "text");
  auto page = [&](int status) {
    return Page(status, text_view ? TextPage(frame, view)
                                  : FormPage(frame, schema_, view));
  };
  if (what == "check" || what == "form" || what == "text") return page(200);
  if (what != "save") {
    return Refused({400, "The form asks for no known action."});
  }

  // A missing saveas becomes the empty name, which CheckName may refuse when the name protection
  // is on. The refusal's own status (400 for a name like ".x") is used, with its message beside
  // the save box.
  std::optional<std::string_view> name = form.One("saveas");
  view.save_name = name ? std::string(*name) : std::string();
  if (settings_.protections.names) {
    if (std::optional<Refusal> r = CheckName(view.save_name)) {
      view.save_error = r->text;
      return page(r->status);
    }
  }
  std::optional<std::string_view> replace = form.One("replace");
  using Status = ServedFolder::SaveResult::Status;
  // The file is replaced only when replace is exactly "1"; otherwise an existing file gives
  // kExists.
  ServedFolder::SaveResult saved =
      folder_.Save(view.save_name, project.bytes, replace && *replace == "1");
  switch (saved.status) {
    case Status::kSaved:
      // A successful save answers 303 to the saved file's form with saved=1, so reloading the page
      // repeats a GET, not the POST.
      return SeeOther("/project?file=" + PercentEncode(view.save_name) +
                      "&saved=1");
    case Status::kExists:
      view.save_error = view.save_name +
                        " exists: tick \"Replace the file if it exists\" to "
                        "replace it.";
      return page(409);
    case Status::kNotRegular:
      view.save_error = view.save_name +
                        " is not a regular file (a symbolic link, a folder, "
                        "a device or a FIFO): it is never replaced.";
      return page(403);
    case Status::kLinked:
      view.save_error = view.save_name +
                        " has other hard links: replacing it would change "
                        "the file under its other names too. Save it under "
                        "another name.";
      return page(409);
    // Any other save failure falls through to a 500, with the folder's error text beside the save
    // box.
    case Status::kFailed:
      break;
  }
  view.save_error = saved.error;
  return page(500);
}

// Checks run in this order before any study. The form's values must be usable, the edited project
// must have no errors, realisations and fields must be whole numbers, and their product must fit
// the cap. Each failure answers 422, or the cap's refusal status, on the form page.
HttpResponse Workbench::PostRun(const FormFields& form) const {
  Project project;
  HttpResponse refused;
  if (!ProjectOfPost(form, &project, &refused)) return refused;
  const PageFrame frame{folder_.path()};
  ProjectView view;
  view.source = project.source;
  // An unusable project is shown as sent, from its base, along with the edit's messages.
  view.bytes = project.usable ? project.bytes : project.base;
  view.form = FormOf(ProjectText(view.bytes));
  if (!project.usable) {
    view.texts = project.edit.texts;
    view.input_errors = project.edit.errors;
    view.error =
        "Some values cannot be used; the messages beside them say "
        "why.";
    return Page(422, FormPage(frame, schema_, view));
  }
  if (view.form.error_count > 0) {
    view.error = "The project has errors: a run needs them put right.";
    return Page(422, FormPage(frame, schema_, view));
  }
  std::string error;
  std::optional<int64_t> realisations =
      Setting(form, "realisations", RealisationsOf(project.bytes), &error);
  std::optional<int64_t> fields =
      realisations ? Setting(form, "fields", 1, &error) : std::nullopt;
  if (!realisations || !fields) {
    view.error = error;
    return Page(422, FormPage(frame, schema_, view));
  }
  // Both factors are at most 2^31 - 1, so the product fits in int64_t. For example, 2500
  // realisations over 2 fields request 5000, which a cap of 5000 allows, while 2501 over 2 (5002)
  // does not.
  const int64_t requested = *realisations * *fields;
  if (settings_.protections.realisations_cap) {
    if (std::optional<Refusal> r =
            CheckRealisations(requested, settings_.max_realisations)) {
      view.error = r->text;
      return Page(r->status, FormPage(frame, schema_, view));
    }
  }
  // The closure copies the ask and the studies pointer rather than capturing this, so the queued
  // work holds its own copy of the form and the bytes.
  RunAsk ask{{project.source, project.bytes}, form, requested};
  StudyActions* studies = studies_;
  return Study(
      [studies, ask](std::stop_token stop) { return studies->Run(ask, stop); });
}

// Compares saved files only: each `file` field is read from the folder as it is, with no form
// changes, base or text. The same file may appear more than once. Refusals here are plain message
// pages, not a form page.
HttpResponse Workbench::PostCompare(const FormFields& form) const {
  std::vector<std::string_view> names = form.All("file");
  if (names.size() < 2) {
    return Refused({422, "A comparison needs two files or more."});
  }
  CompareAsk ask;
  ask.settings = form;
  std::string error;
  // fields is read once and applies to every alternative.
  std::optional<int64_t> fields = Setting(form, "fields", 1, &error);
  if (!fields) return Refused({422, error});
  for (std::string_view name : names) {
    ProjectInput input{std::string(name), {}};
    HttpResponse refused;
    if (!ReadFile(name, &input.bytes, &refused)) return refused;
    ProjectForm checked = FormOf(ProjectText(input.bytes));
    if (checked.error_count > 0) {
      return Refused({422, input.name + " has errors: a comparison needs "
                                        "them put right."});
    }
    // Each alternative's realisations default to its own nreal, and the total sums realisations
    // times fields over all of them. Two files at realisations=2500, with fields left at 1, total
    // 5000.
    std::optional<int64_t> realisations =
        Setting(form, "realisations", RealisationsOf(input.bytes), &error);
    if (!realisations) return Refused({422, error});
    ask.realisations += *realisations * *fields;
    ask.alternatives.push_back(std::move(input));
  }
  // The cap is tested on the total, after every file has been read and checked.
  if (settings_.protections.realisations_cap) {
    if (std::optional<Refusal> r =
            CheckRealisations(ask.realisations, settings_.max_realisations)) {
      return Refused(*r);
    }
  }
  StudyActions* studies = studies_;
  return Study([studies, ask](std::stop_token stop) {
    return studies->Compare(ask, stop);
  });
}

// Runs one study through the queue and returns its outcome as a response. Only kDone passes the
// study layer's reply on, copying its status, content type and body but no headers.
HttpResponse Workbench::Study(
    std::function<StudyReply(std::stop_token)> study) const {
  // Reached only after each route's own checks, so bad input still gets its 4xx even when studies
  // are not available.
  if (studies_ == nullptr || queue_ == nullptr) {
    return Refused({501,
                    "Runs and comparisons are not available from the "
                    "workbench in this build; run kestrune from the command "
                    "line."});
  }
  // The reply is shared between this frame and the queued job, so the job writes into an object
  // that stays alive as long as either holds it.
  auto reply = std::make_shared<StudyReply>();
  std::string failure;
  RunQueue::Outcome outcome = queue_->Submit(
      [study, reply](std::stop_token stop) { *reply = study(stop); }, &failure);
  switch (outcome) {
    case RunQueue::Outcome::kDone: {
      HttpResponse response;
      response.status = reply->status;
      response.content_type = reply->content_type;
      response.body = std::move(reply->body);
      return response;
    }
    case RunQueue::Outcome::kBusy: {
      HttpResponse busy =
          Refused({503,
                   "Another run is under way and more wait for it; try again "
                   "in a while."});
      // Retry-After tells the client it may try again after ten seconds.
      busy.headers.emplace_back("Retry-After", "10");
      return busy;
    }
    case RunQueue::Outcome::kTimedOut:
      return Refused({503,
                      "The run took longer than the workbench's time "
                      "limit and was stopped."});
    case RunQueue::Outcome::kStopped:
      return Refused({503, "The workbench is stopping."});
    case RunQueue::Outcome::kFailed:
      break;
  }
  // The failure's cause, such as a thrown exception's message, goes only to the log; the page says
  // just that the run failed.
  log_("a run failed: " + failure);
  return Page(500, MessagePage({folder_.path()}, "Failed",
                               "The run failed; the server's log says why."));
}

}  // namespace kestrune::server
