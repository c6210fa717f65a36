// kestrune serve [DIR] [--port N] [--listen ADDR] [--max-realisations N]
//
// The local workbench: an HTTP server on 127.0.0.1 (or the address
// --listen names, with a warning on standard error unless it is a loopback
// address) that serves the files of DIR (the current folder when none is
// given) as pages (workbench.h). Without --port the system picks a free
// port. Standard output gets one line, the link with a fresh token; the
// same link goes to the link files (access_link.h), whose names standard
// error gives. SIGINT, SIGTERM and SIGHUP stop the server: the requests
// under way end, the link files are removed, and the exit status is 0.
//
// Exit statuses: 0 stopped; 1 the server could not start (the address or
// port cannot be had, no random source); 2 usage; 3 DIR is not a folder
// that can be read.
#ifndef KESTRUNE_SERVER_SERVE_COMMAND_H_
#define KESTRUNE_SERVER_SERVE_COMMAND_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/request_checks.h"
#include "server/study_actions.h"
#include "textio/channel.h"

namespace kestrune::server {

// The line the command's help begins with.
inline constexpr const char* kServeSummary =
    "Serve the project files of a folder as a workbench in the browser, on "
    "this machine's loopback address: the link it prints (with a fresh "
    "token) opens it.";

struct ServeSettings {
  std::string folder = ".";
  std::string listen = "127.0.0.1";
  int port = 0;  // 0: a free one
  int64_t max_realisations = 1000000;
  std::string runtime_dir;  // $XDG_RUNTIME_DIR, or empty
  // Always all on from the command line (request_checks.h).
  Protections protections;
  // What runs studies; null until the study layer provides it.
  StudyActions* studies = nullptr;
};

// Parses `args` (the program's name first, "serve" second). Nothing, with
// the exit status in `*status`, when the command line is answered (help)
// or refused (already written to `out` or `err`).
std::optional<ServeSettings> ParseServeLine(
    const std::vector<std::string>& args, ByteSink& out, ByteSink& err,
    int* status);

// Serves until a signal stops it; returns the exit status.
int Serve(const ServeSettings& settings, ByteSink& out, ByteSink& err);

// The command: ParseServeLine, then Serve.
int RunServe(const std::vector<std::string>& args, ByteSink& out,
             ByteSink& err);

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_SERVE_COMMAND_H_
