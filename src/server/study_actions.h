// What the workbench asks of the study layer: a run of one project and a
// comparison of several, each answered with a page. This is the seam
// between the server's edge (which has checked the names, read the files,
// applied the form's changes, capped the realisations and queued the work)
// and the study sequence that the command line also calls; nothing here
// knows how a study is computed or written.
//
// An implementation must give the bytes `kestrune --html` (or `kestrune
// compare --html`) writes for the same project bytes and settings, must
// return soon after `stop` is requested (the time limit has passed or the
// server is stopping), and may be called from a thread other than the one
// that made it, but never for two studies at once.
#ifndef KESTRUNE_SERVER_STUDY_ACTIONS_H_
#define KESTRUNE_SERVER_STUDY_ACTIONS_H_

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "server/form_codec.h"

namespace kestrune::server {

// A project as the edge hands it on: the bytes of its file (as saved, or
// as a form changed them) and the name it has in the folder (empty for
// one that has none yet).
struct ProjectInput {
  std::string name;
  std::string bytes;
};

struct RunAsk {
  ProjectInput project;
  // The run's settings as the form sent them (seed, realisations, fields,
  // discount, hurdle, ...): the study layer reads them as the command
  // line's options are read.
  FormFields settings;
  int64_t realisations = 0;  // in all, as checked against the cap
};

struct CompareAsk {
  std::vector<ProjectInput> alternatives;  // two or more
  FormFields settings;
  int64_t realisations = 0;
};

struct StudyReply {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
};

class StudyActions {
 public:
  virtual ~StudyActions() = default;
  virtual StudyReply Run(const RunAsk& ask, std::stop_token stop) = 0;
  virtual StudyReply Compare(const CompareAsk& ask, std::stop_token stop) = 0;
};

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_STUDY_ACTIONS_H_
