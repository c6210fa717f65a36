// The workbench with one protection switched off, for the server's tests
// only (it is never installed): they send each request that `kestrune
// serve` must refuse to this build too, and see it served, which shows
// that the case can fail.
//
//   kestrune_serve_testbed --without PROTECTION serve [DIR] [OPTIONS]
//
// PROTECTION: host, cross-origin, token, names, body-cap,
// realisations-cap.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/serve_command.h"
#include "textio/channel.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() < 4 || args[1] != "--without" || args[3] != "serve") {
    std::fprintf(stderr, "usage: %s --without PROTECTION serve [DIR] ...\n",
                 argv[0]);
    return 2;
  }
  const std::string off = args[2];
  args.erase(args.begin() + 1, args.begin() + 3);
  kestrune::FdSink out(STDOUT_FILENO);
  kestrune::FdSink err(STDERR_FILENO);
  int status = 0;
  std::optional<kestrune::server::ServeSettings> settings =
      kestrune::server::ParseServeLine(args, out, err, &status);
  if (!settings) return status;
  kestrune::server::Protections& p = settings->protections;
  bool* protection = off == "host"               ? &p.host
                     : off == "cross-origin"     ? &p.cross_origin
                     : off == "token"            ? &p.token
                     : off == "names"            ? &p.names
                     : off == "body-cap"         ? &p.body_cap
                     : off == "realisations-cap" ? &p.realisations_cap
                                                 : nullptr;
  if (protection == nullptr) {
    std::fprintf(stderr, "no protection is named %s\n", off.c_str());
    return 2;
  }
  *protection = false;
  return kestrune::server::Serve(*settings, out, err);
}
