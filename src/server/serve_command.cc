/*
 * Implements `kestrune serve`. ParseServeLine turns the arguments into ServeSettings with CLI11.
 * Serve then brings the server up in order: it blocks the stop signals, opens the folder, reads
 * the form schema, makes a token, binds the listening socket, builds the Workbench and starts an
 * HttpServer on that socket. It then prints the link and sleeps in sigwait. A failing step writes
 * one line to standard error and returns its exit status. On a signal it stops the run queue
 * before destroying the server, then drops the link files. RunServe chains the two.
 */
#include "server/serve_command.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "cli/refusal.h"
#include "project/project_describe.h"
#include "server/access_link.h"
#include "server/form_schema.h"
#include "server/http_server.h"
#include "server/run_queue.h"
#include "server/served_folder.h"
#include "server/workbench.h"

namespace kestrune::server {
namespace {

// 1 << 20 = 1048576 bytes, the largest request body given to the HTTP server as max_body.
constexpr uint64_t kMaxBody = 1 << 20;

// The write's result is discarded: a message that cannot be written does not change the outcome.
void SayServe(ByteSink& sink, const std::string& line) {
  const std::string text = "kestrune serve: " + line + "\n";
  (void)sink.Write(text.data(), text.size());
}

// A listening socket and where it listens.
struct Listening {
  // -1 until a socket has been made.
  int fd = -1;
  ListenAddress address;
  // Decides whether Serve warns that other machines can reach the server.
  bool loopback = false;
};

std::optional<Listening> Listen(const std::string& wanted, int port,
                                std::string* error) {
  // "localhost" means the IPv4 loopback only, so it never listens on ::1.
  const std::string text = wanted == "localhost" ? "127.0.0.1" : wanted;
  // Zeroed, so fields never set below (IPv6 flow info and scope id) are zero.
  sockaddr_storage storage{};
  socklen_t length = 0;
  Listening listening;
  // Both views alias the same storage; only the one whose family parsed is filled and read.
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  // IPv4 is tried first; text that parses as neither family is refused before any socket exists.
  if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof *v4;
    const uint32_t host = ntohl(v4->sin_addr.s_addr);
    listening.loopback = (host >> 24) == 127;
    listening.address.wildcard = host == INADDR_ANY;
  } else if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof *v6;
    listening.address.ipv6 = true;
    listening.loopback = IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    listening.address.wildcard = IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr);
  } else {
    *error = "--listen takes an IPv4 or IPv6 address, or localhost, not '" +
             wanted + "'";
    return {};
  }
  const int family = listening.address.ipv6 ? AF_INET6 : AF_INET;
  // SOCK_CLOEXEC keeps the socket from leaking into programs this process starts.
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("cannot make a socket: ") + std::strerror(errno);
    return {};
  }
  const int on = 1;
  (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (listening.address.ipv6) {
    (void)::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  }
  // A backlog of 64 pending connections; errno is from whichever of the two calls failed.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      ::listen(fd, 64) != 0) {
    *error = "cannot listen on " + text + " port " + std::to_string(port) +
             ": " + std::strerror(errno);
    ::close(fd);
    return {};
  }
  // Overwrites `storage` with the address actually bound, so with port 0 the port read below is
  // the one the system picked.
  socklen_t bound_length = sizeof storage;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &bound_length) !=
      0) {
    *error = std::string("cannot find the port: ") + std::strerror(errno);
    ::close(fd);
    return {};
  }
  // INET6_ADDRSTRLEN is long enough for the text of either family.
  char shown[INET6_ADDRSTRLEN] = "";
  if (listening.address.ipv6) {
    ::inet_ntop(AF_INET6, &v6->sin6_addr, shown, sizeof shown);
    listening.address.port = ntohs(v6->sin6_port);
  } else {
    ::inet_ntop(AF_INET, &v4->sin_addr, shown, sizeof shown);
    listening.address.port = ntohs(v4->sin_port);
  }
  // The system's spelling of the address, e.g. "::1" for "0:0:0:0:0:0:0:1".
  listening.address.address = shown;
  listening.fd = fd;
  return listening;
}

}  // namespace

std::optional<ServeSettings> ParseServeLine(
    const std::vector<std::string>& args, ByteSink& out, ByteSink& err,
    int* status) {
  ServeSettings settings;
  CLI::App app(kServeSummary, "kestrune serve");
  app.add_option("DIR", settings.folder,
                 "The folder whose files are served (default: the current "
                 "one)");
  app.add_option("--port", settings.port,
                 "The port to listen on (default: a free one)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--listen", settings.listen,
                 "The address to listen on (default 127.0.0.1). Any other "
                 "than a loopback address lets other machines reach the "
                 "workbench, over plain HTTP")
      ->type_name("ADDR")
      ->check(
          [](const std::string& text) -> std::string {
            // 16 bytes hold either an in_addr or an in6_addr; the check accepts exactly what
            // Listen accepts, so a bad address is refused as a usage error.
            unsigned char address[16];
            if (text == "localhost" ||
                ::inet_pton(AF_INET, text.c_str(), address) == 1 ||
                ::inet_pton(AF_INET6, text.c_str(), address) == 1) {
              return "";
            }
            return "--listen takes an IPv4 or IPv6 address, or localhost";
          },
          "ADDR");
  app.add_option("--max-realisations", settings.max_realisations,
                 "The most realisations one run or comparison from the "
                 "browser may ask for, in all (default 1000000)")
      ->check(CLI::Range(int64_t{1}, int64_t{1000000000000}));
  // Drops the program's name and "serve" (so `args` must hold both) and reverses the rest, the
  // order CLI11's vector parse expects: {"kestrune", "serve", "d", "--port", "8"} becomes {"8",
  // "--port", "d"}.
  std::vector<std::string> reversed(args.rbegin(), args.rend() - 2);
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    const std::string help = app.help();
    (void)out.Write(help.data(), help.size());
    *status = kExitDone;
    return {};
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    // Trims trailing newlines and spaces so the message and the hint share one line.
    while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) {
      what.pop_back();
    }
    const std::string line =
        "kestrune: " + what + " (see kestrune serve --help)\n";
    (void)err.Write(line.data(), line.size());
    *status = kExitUsage;
    return {};
  }
  // Left empty when the variable is unset.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    settings.runtime_dir = runtime;
  }
  return settings;
}

int Serve(const ServeSettings& settings, ByteSink& out, ByteSink& err) {
  // The signals that stop the server are taken by this thread alone, by
  // waiting for them; every thread started from here on inherits the mask.
  sigset_t stops;
  // The mask is set before any thread is started, because pthread_sigmask acts on the calling
  // thread and new threads inherit it.
  sigemptyset(&stops);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  // Ignored process-wide and not restored: a write to a closed connection then fails with EPIPE
  // instead of ending the process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  // Restores the earlier mask on every return, the early failures included.
  struct Unblock {
    sigset_t mask;
    ~Unblock() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } unblock{before};

  std::string error;
  // protections.names is passed as the `confined` flag.
  std::unique_ptr<ServedFolder> folder =
      ServedFolder::Open(settings.folder, settings.protections.names, &error);
  if (!folder) {
    SayServe(err, "cannot serve " + settings.folder + ": " + error);
    return kExitProjectMissing;
  }
  std::optional<std::vector<FormGroup>> schema =
      ReadFormSchema(ProjectSchema(), &error);
  if (!schema) {
    SayServe(err, "the project schema cannot be read: " + error);
    return kExitFailure;
  }
  std::optional<std::string> token = NewToken(&error);
  if (!token) {
    SayServe(err, "no token: " + error);
    return kExitFailure;
  }
  std::optional<Listening> listening =
      Listen(settings.listen, settings.port, &error);
  if (!listening) {
    SayServe(err, error);
    return kExitFailure;
  }

  // The log is also called from the server's threads; the mutex keeps their lines from
  // interleaving.
  std::mutex log_mutex;
  auto log = [&err, &log_mutex](const std::string& line) {
    std::lock_guard lock(log_mutex);
    SayServe(err, line);
  };
  WorkbenchSettings bench;
  bench.protections = settings.protections;
  bench.listen = listening->address;
  bench.token = *token;
  bench.max_realisations = settings.max_realisations;
  // Made only when studies are provided; otherwise the workbench gets null. Default limits: 4
  // waiting, a 60 s wait, 300 s a run.
  std::optional<RunQueue> queue;
  if (settings.studies != nullptr) queue.emplace(RunQueue::Limits{});
  // Declared after the folder and the queue, so it is destroyed before them.
  const Workbench workbench(*folder, std::move(*schema), bench,
                            settings.studies, queue ? &*queue : nullptr, log);
  HttpServer::Limits limits;
  limits.max_body = kMaxBody;
  limits.cap_body = settings.protections.body_cap;
  std::unique_ptr<HttpServer> server = HttpServer::Start(
      listening->fd, limits,
      [&workbench](const HttpRequest& request) {
        return workbench.Handle(request);
      },
      log, &error);
  if (!server) {
    SayServe(err, error);
    return kExitFailure;
  }

  const std::string base = "http://" + listening->address.UrlHost() + "/";
  const std::string link = base + "?token=" + *token;
  // Warns only when the bound address is not a loopback one.
  if (!listening->loopback) {
    SayServe(err,
             "warning: listening on " + listening->address.address +
                 ", not on a loopback address: whoever can reach it and has "
                 "the link can read, change and run the files of " +
                 folder->path() +
                 ", and the link crosses the network in "
                 "plain text");
  }
  // Stays null when no place is found or writing fails; `error` then holds the cause for the
  // warning below.
  std::unique_ptr<LinkFiles> files;
  if (std::optional<LinkFiles::Place> place =
          LinkFiles::PlaceFor(settings.runtime_dir, folder->path(), &error)) {
    files = LinkFiles::Write(*place, link, &error);
  }
  SayServe(err, "the workbench of " + folder->path() + " is at " + base);
  if (files) {
    SayServe(err, "its link, with the token, is in " + files->url_file() +
                      "; open " + files->html_file() +
                      " in a browser to start. Ctrl-C stops the server");
  } else {
    SayServe(err, "warning: no link file: " + error);
  }
  // The link is the only output on standard output, on a line of its own.
  const std::string line = link + "\n";
  (void)out.Write(line.data(), line.size());

  int signal_number = 0;
  // Only these three signals wake it, since they are blocked in every thread and taken here.
  sigwait(&stops, &signal_number);
  SayServe(err, std::string("stopping (") + strsignal(signal_number) + ")");
  // Stop comes first so requests waiting on a run return kStopped instead of holding up the
  // server's shutdown.
  if (queue) queue->Stop();
  server.reset();
  // Removes the link files once the server has stopped.
  files.reset();
  return kExitDone;
}

int RunServe(const std::vector<std::string>& args, ByteSink& out,
             ByteSink& err) {
  int status = kExitDone;
  std::optional<ServeSettings> settings =
      ParseServeLine(args, out, err, &status);
  if (!settings) return status;
  return Serve(*settings, out, err);
}

}  // namespace kestrune::server
