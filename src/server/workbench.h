// The workbench's routes: every request, once the HTTP layer has read it
// whole (its body within the cap), becomes one response here. The checks
// of request_checks.h come first, in this order: the method, the Host, the
// target, then (for anything but the token link and the two static files)
// the origin of a request that can change something and the token; a
// refused request gets a page that says why, with the refusal's status.
//
//   GET  /?token=T[&next=/PATH]  sets the token cookie, 303 to PATH or /
//   GET  /                       the folder's regular files
//   GET  /project?file=NAME[&view=text]   a project on the form, or as text
//   GET  /new                    the template project on the form
//   POST /project                a form or a text submitted: check it, show
//                                it the other way, or save it under a name
//   POST /run, POST /compare     a study of the project(s), through the
//                                queue, by the study layer (study_actions.h)
//   GET  /static/workbench.css, /static/workbench.js
//
// A form's fields that cannot be used, a name that cannot be saved, a
// project with errors: each comes back as the page it came from, with the
// message beside the field it concerns, and a 4xx status; never a 500. A
// POST that saves answers 303 to the saved file's form.
#ifndef KESTRUNE_SERVER_WORKBENCH_H_
#define KESTRUNE_SERVER_WORKBENCH_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/form_schema.h"
#include "server/http_message.h"
#include "server/request_checks.h"
#include "server/run_queue.h"
#include "server/served_folder.h"
#include "server/study_actions.h"

namespace kestrune::server {

struct WorkbenchSettings {
  Protections protections;
  ListenAddress listen;
  std::string token;
  // The most realisations one run or comparison may ask for, in all.
  int64_t max_realisations = 1000000;
  // A file larger than this is no project file and is not read whole.
  size_t max_file_bytes = 1 << 20;
};

class Workbench {
 public:
  // `studies` may be null: the routes of studies then answer 501 after
  // their checks. `log` takes one line for the server's own standard error
  // (a run that failed, with its cause).
  Workbench(const ServedFolder& folder, std::vector<FormGroup> schema,
            WorkbenchSettings settings, StudyActions* studies, RunQueue* queue,
            std::function<void(const std::string&)> log);

  HttpResponse Handle(const HttpRequest& request) const;

  // The name of the token's cookie: one per port, since a browser keeps
  // one set of cookies for every port of a host.
  std::string CookieName() const;

 private:
  struct Project;

  HttpResponse Refused(const Refusal& refusal) const;
  HttpResponse TokenLink(const FormFields& query) const;
  HttpResponse Files() const;
  HttpResponse ShowProject(const FormFields& query) const;
  HttpResponse NewProject() const;
  HttpResponse PostProject(const FormFields& form) const;
  HttpResponse PostRun(const FormFields& form) const;
  HttpResponse PostCompare(const FormFields& form) const;
  HttpResponse Study(std::function<StudyReply(std::stop_token)> study) const;
  // The file `name` of the folder, or the refusal's response.
  bool ReadFile(std::string_view name, std::string* bytes,
                HttpResponse* refused) const;
  // The project a POST carries, with a form's changes applied.
  bool ProjectOfPost(const FormFields& form, Project* project,
                     HttpResponse* refused) const;
  HttpResponse Page(int status, std::string body) const;

  const ServedFolder& folder_;
  const std::vector<FormGroup> schema_;
  const WorkbenchSettings settings_;
  StudyActions* studies_;
  RunQueue* queue_;
  std::function<void(const std::string&)> log_;
};

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_WORKBENCH_H_
