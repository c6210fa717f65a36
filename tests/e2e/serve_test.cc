// The workbench as a program: `kestrune serve` started on 127.0.0.1 with a
// free port in a scratch folder, its link read from its link file, and
// requests sent to it over loopback, each with a time limit. The requests
// it must refuse are sent again to a test-only build of the same server
// with that protection off, where they are served: each case can fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "server/form_codec.h"
#include "server/http_client_testutil.h"
#include "textio/scratch_dir_testutil.h"

// The test process's environment, from which Background copies every variable but XDG_RUNTIME_DIR
// into the child it starts.
extern char** environ;

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using server::testing::Exchange;
using server::testing::Reply;
using server::testing::Request;
using namespace std::chrono_literals;

// Copied by each Layout into its served folder as p.dat and beside it as secret.dat.
const std::string kExample = KESTRUNE_EXAMPLES_DIR "/Project01.dat";

// A program run in the background with standard output and error in
// files; ended by SIGTERM (then SIGKILL) if the test has not ended it.
class Background {
 public:
  // The environment is built before the fork, so the child only opens, duplicates and execs. Its
  // XDG_RUNTIME_DIR points at `runtime_dir`, under whose kestrune folder Server looks for the link
  // file.
  Background(const std::vector<std::string>& argv, const fs::path& capture,
             const fs::path& runtime_dir)
      : out_(capture / "out"), err_(capture / "err") {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      // A prefix test (rfind from 0): any inherited XDG_RUNTIME_DIR is dropped, so the one pushed
      // below is the only one the child sees.
      if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(*e);
    }
    env.push_back("XDG_RUNTIME_DIR=" + runtime_dir.string());
    // In the parent pid_ is the child, or -1 if fork failed; the destructor signals only a
    // positive pid.
    pid_ = ::fork();
    if (pid_ == 0) {
      // O_TRUNC matters because CommandLine starts several runs with the same capture folder;
      // without it one run's out and err would carry bytes of the run before.
      int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Standard input from /dev/null, so a program that reads it gets end of file at once instead
      // of waiting.
      int in = ::open("/dev/null", O_RDONLY);
      if (out < 0 || err < 0 || in < 0) _exit(127);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::alarm(300);  // a server the test forgot ends anyway
      // Pointers into `argv` and `env`, which stay alive until execve; both arrays end in the null
      // pointer execve needs.
      std::vector<char*> args, envp;
      for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      ::execve(args[0], args.data(), envp.data());
      // Reached only when execve failed; Running and Stop then report status 127.
      _exit(127);
    }
  }
  // status_ below 0 means the child has not been reaped yet, so only a live or unreaped child is
  // stopped here.
  ~Background() {
    if (status_ < 0 && pid_ > 0) Stop(SIGTERM);
  }
  pid_t pid() const { return pid_; }
  // Reaps the child at most once, with a non-blocking wait; status_ keeps its exit code or 128 +
  // the signal, and later calls return false without waiting on a pid that may no longer be this
  // child.
  bool Running() {
    if (status_ >= 0) return false;
    int wstatus = 0;
    if (::waitpid(pid_, &wstatus, WNOHANG) == pid_) {
      status_ =
          WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
      return false;
    }
    return true;
  }
  // Sends `signal` and waits (20 s at most, then SIGKILL) for the end;
  // returns the exit status.
  int Stop(int signal) {
    // A child already ended is not signalled; its recorded status is returned.
    if (!Running()) return status_;
    ::kill(pid_, signal);
    // Polls every 5 ms, for 20 s at most.
    for (auto end = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < end;) {
      if (!Running()) return status_;
      std::this_thread::sleep_for(5ms);
    }
    ::kill(pid_, SIGKILL);
    // After the timeout the status is set to 128 + SIGKILL (137) without reading the one waitpid
    // gives.
    int wstatus = 0;
    ::waitpid(pid_, &wstatus, 0);
    status_ = 128 + SIGKILL;
    return status_;
  }
  // Read at each call, so they hold whatever the program has written so far.
  std::string out() const { return ReadBytes(out_); }
  std::string err() const { return ReadBytes(err_); }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
  int status_ = -1;
};

// A served folder with a project, a symbolic link out of it and a FIFO,
// beside a file outside it and a private runtime folder.
class Layout {
 public:
  // The runtime folder is made owner-only (0700). link.dat points at secret.dat outside the served
  // folder, and fifo.dat is a FIFO that nothing here opens; RefusedRequests expects the server to
  // refuse both.
  Layout() {
    fs::create_directory(served());
    fs::create_directory(runtime());
    fs::permissions(runtime(), fs::perms::owner_all);
    WriteBytes(served() / "p.dat", ReadBytes(kExample));
    WriteBytes(scratch_ / "secret.dat", ReadBytes(kExample));
    fs::create_symlink(scratch_ / "secret.dat", served() / "link.dat");
    EXPECT_EQ(::mkfifo((served() / "fifo.dat").c_str(), 0600), 0);
  }
  // Holds every path of the layout, the capture folders of each Server included.
  fs::path root() const { return scratch_.path(); }
  fs::path served() const { return scratch_ / "served"; }
  fs::path runtime() const { return scratch_ / "run"; }

 private:
  ScratchDir scratch_;
};

// A workbench server started on a free port, once its link file is there.
class Server {
 public:
  // The served folder is appended as the last argument. The link file's name comes from the
  // child's pid: runtime/kestrune/serve-PID.url.
  Server(const Layout& layout, std::vector<std::string> args,
         const std::string& name)
      : capture_(layout.root() / ("capture-" + name)) {
    fs::create_directory(capture_);
    args.push_back(layout.served().string());
    process_ = std::make_unique<Background>(args, capture_, layout.runtime());
    link_file_ = layout.runtime() / "kestrune" /
                 ("serve-" + std::to_string(process_->pid()) + ".url");
    // Polls for up to 30 s; a link is taken only once it ends in a newline, so a file caught half
    // written is read again. A server that has already ended stops the wait early.
    for (auto end = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < end;) {
      std::string link = ReadBytes(link_file_);
      if (!link.empty() && link.back() == '\n') {
        link_ = link.substr(0, link.size() - 1);
        break;
      }
      if (!process_->Running()) break;
      std::this_thread::sleep_for(5ms);
    }
    // http://127.0.0.1:PORT/?token=TOKEN
    const std::string start = "http://127.0.0.1:";
    size_t slash = link_.find('/', start.size());
    if (link_.rfind(start, 0) == 0 && slash != std::string::npos) {
      port_ = std::stoi(link_.substr(start.size(), slash - start.size()));
      token_ = link_.substr(link_.find("?token=") + 7);
    }
  }
  // A missing or malformed link leaves port_ at 0, and a token must have 64 characters, so either
  // makes ok() false.
  bool ok() const { return port_ > 0 && token_.size() == 64; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  const std::string& link() const { return link_; }
  const fs::path& link_file() const { return link_file_; }
  Background& process() { return *process_; }
  // A whole header line; the cookie's name carries the port. ABrowsersWayIn drops its first 8
  // characters ("Cookie: ") to compare it with the Set-Cookie value.
  std::string Cookie() const {
    return "Cookie: kestrune-" + std::to_string(port_) + "=" + token_;
  }

 private:
  fs::path capture_;
  std::unique_ptr<Background> process_;
  fs::path link_file_;
  std::string link_, token_;
  int port_ = 0;
};

// The real build; ServeWithout starts the test-only build with the named protection turned off.
std::vector<std::string> Serve() { return {KESTRUNE_BINARY, "serve"}; }
std::vector<std::string> ServeWithout(const std::string& protection) {
  return {KESTRUNE_TESTBED, "--without", protection, "serve"};
}

// The peak resident size of process `pid`, in kB.
long PeakResidentKb(pid_t pid) {
  // Reads the VmHWM line, such as "VmHWM:\t  5120 kB": stol skips the blanks and stops at the
  // space, giving 5120. It gives -1 when no such line is read.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

const char kForm[] = "Content-Type: application/x-www-form-urlencoded";

// The link is printed on standard output and nowhere else in full, in files readable only by the
// owner, inside a folder only the owner may enter.
TEST(Serve, PrintsItsLinkAndKeepsItFromOthers) {
  Layout layout;
  Server server(layout, Serve(), "main");
  ASSERT_TRUE(server.ok()) << server.process().err();
  EXPECT_EQ(server.process().out(), server.link() + "\n");
  struct stat st;
  // The .url link file and the .html page beside it, whose name replace_extension derives.
  for (const fs::path& file :
       {server.link_file(),
        fs::path(server.link_file()).replace_extension(".html")}) {
    ASSERT_EQ(::lstat(file.c_str(), &st), 0) << file;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
  ASSERT_EQ(::lstat((layout.runtime() / "kestrune").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The .html page redirects at once (a zero-second refresh) to the link.
  EXPECT_NE(ReadBytes(fs::path(server.link_file()).replace_extension(".html"))
                .find("content=\"0;url=" + server.link() + "\""),
            std::string::npos);
  EXPECT_NE(server.process().err().find(server.link_file().string()),
            std::string::npos);
  // Never on standard error, which logs keep; nor any complaint of the
  // HTTP library's.
  EXPECT_EQ(server.process().err().find(server.token()), std::string::npos);
  EXPECT_EQ(server.process().err().find("http: "), std::string::npos)
      << server.process().err();
}

// A fresh layout and server for each signal; each must end with status 0, remove both link files
// and say it is stopping.
TEST(Serve, ASignalStopsItCleanly) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    Layout layout;
    Server server(layout, Serve(), "main");
    ASSERT_TRUE(server.ok()) << server.process().err();
    EXPECT_EQ(server.process().Stop(signal), 0);
    EXPECT_FALSE(fs::exists(server.link_file()));
    EXPECT_FALSE(
        fs::exists(fs::path(server.link_file()).replace_extension(".html")));
    EXPECT_NE(server.process().err().find("stopping"), std::string::npos);
  }
}

// The token in the query is exchanged for a cookie and a 303 to "/", after which the cookie alone
// opens the pages.
TEST(Serve, ABrowsersWayIn) {
  Layout layout;
  Server server(layout, Serve(), "main");
  ASSERT_TRUE(server.ok()) << server.process().err();
  const int port = server.port();
  Reply in = Exchange(port, Request("GET", "/?token=" + server.token(), port));
  EXPECT_EQ(in.status, 303);
  EXPECT_EQ(in.Header("location"), "/");
  const std::string set_cookie = in.Header("set-cookie");
  EXPECT_EQ(set_cookie.substr(0, set_cookie.find(';')),
            server.Cookie().substr(8));
  Reply files = Exchange(port, Request("GET", "/", port, {server.Cookie()}));
  EXPECT_EQ(files.status, 200);
  EXPECT_NE(files.body.find("<a href=\"/project?file=p.dat\">p.dat</a>"),
            std::string::npos);
  // Neither the link nor the FIFO is listed.
  EXPECT_EQ(files.body.find("link.dat"), std::string::npos);
  EXPECT_EQ(files.body.find("fifo.dat"), std::string::npos);
  Reply form = Exchange(
      port,
      Request("GET", "/project?file=p.dat", port,
              {"Host: localhost:" + std::to_string(port), server.Cookie()}, {},
              false));
  EXPECT_EQ(form.status, 200);
  EXPECT_NE(form.body.find("name=\"v.wellmw.2\""), std::string::npos);
  Reply css = Exchange(port, Request("GET", "/static/workbench.css", port));
  EXPECT_EQ(css.status, 200);
  EXPECT_EQ(css.Header("content-type"), "text/css; charset=utf-8");
  // Every reply, the redirect and the stylesheet included, must carry these headers and allow no
  // other origin.
  for (const Reply& r : {in, files, form, css}) {
    EXPECT_NE(r.Header("content-security-policy").find("default-src 'none'"),
              std::string::npos);
    EXPECT_EQ(r.Header("x-frame-options"), "DENY");
    EXPECT_EQ(r.HeaderCount("access-control-allow-origin"), 0);
  }
}

// Each request the workbench must refuse, with its status; and the status
// of the same request to a build with that protection off.
TEST(Serve, RefusedRequests) {
  Layout layout;
  // `token` refers to the Server's own string, which outlives each send.
  struct Sent {
    int port;
    const std::string& token;
    std::string cookie;
  };
  const std::string body = "file=p.dat&action=check";
  // `protection` is the name given to --without; `refused` and `unprotected` are the statuses
  // expected from the two builds.
  struct Case {
    const char* what;
    const char* protection;
    std::function<Reply(const Sent&)> send;
    int refused;
    int unprotected;
  } cases[] = {
      {"a foreign Host", "host",
       [](const Sent& s) {
         return Exchange(
             s.port,
             Request(
                 "GET", "/", s.port,
                 {"Host: attacker.example:" + std::to_string(s.port), s.cookie},
                 {}, false));
       },
       421, 200},
      {"a cross-site POST", "cross-origin",
       [&](const Sent& s) {
         return Exchange(
             s.port,
             Request("POST", "/project", s.port,
                     {s.cookie, kForm, "Sec-Fetch-Site: cross-site"}, body));
       },
       403, 200},
      {"a POST from a foreign origin", "cross-origin",
       [&](const Sent& s) {
         return Exchange(s.port, Request("POST", "/project", s.port,
                                         {s.cookie, kForm,
                                          "Origin: http://attacker.example"},
                                         body));
       },
       403, 200},
      {"a POST without the token", "token",
       [&](const Sent& s) {
         return Exchange(s.port,
                         Request("POST", "/project", s.port,
                                 {kForm, "Sec-Fetch-Site: same-origin"}, body));
       },
       403, 200},
      {"a page without the token", "token",
       [](const Sent& s) {
         return Exchange(s.port, Request("GET", "/", s.port));
       },
       403, 200},
      {"../", "names",
       [](const Sent& s) {
         return Exchange(s.port, Request("GET", "/project?file=..%2Fsecret.dat",
                                         s.port, {s.cookie}));
       },
       400, 200},
      {"an absolute path", "names",
       [&](const Sent& s) {
         return Exchange(
             s.port, Request("GET",
                             "/project?file=" +
                                 server::PercentEncode(
                                     (layout.root() / "secret.dat").string()),
                             s.port, {s.cookie}));
       },
       400, 200},
      {"a symbolic link out of the folder", "names",
       [](const Sent& s) {
         return Exchange(s.port, Request("GET", "/project?file=link.dat",
                                         s.port, {s.cookie}));
       },
       403, 200},
      {"a FIFO", "names",
       [](const Sent& s) {
         return Exchange(s.port, Request("GET", "/project?file=fifo.dat",
                                         s.port, {s.cookie}));
       },
       403, 200},
      {"an over-long body with its length", "body-cap",
       [&](const Sent& s) {
         // 2 << 20 is 2 MiB of padding, sent with its length.
         return Exchange(s.port,
                         Request("POST", "/project", s.port, {s.cookie, kForm},
                                 body + "&pad=" + std::string(2 << 20, 'a')));
       },
       413, 200},
      {"an over-long chunked body", "body-cap",
       [](const Sent& s) {
         // 3 << 19 is 1,572,864 bytes, 1.5 MiB, streamed in chunks with no length given up front.
         const std::string head =
             "POST /project HTTP/1.1\r\nHost: 127.0.0.1:" +
             std::to_string(s.port) + "\r\n" + s.cookie + "\r\n" + kForm +
             "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
         uint64_t sent = 0;
         return server::testing::StreamChunked(
             s.port, head, "file=p.dat&action=check&pad=", 3 << 19, &sent);
       },
       413, 200},
      {"more realisations than the cap", "realisations-cap",
       [](const Sent& s) {
         // The testbed with this cap off answers 501 instead of the 422 that the protected build
         // gives.
         return Exchange(s.port,
                         Request("POST", "/run", s.port, {s.cookie, kForm},
                                 "file=p.dat&realisations=1000001"));
       },
       422, 501},
  };
  Server protected_server(layout, Serve(), "main");
  ASSERT_TRUE(protected_server.ok()) << protected_server.process().err();
  // Started lazily, one per protection, so cases sharing one (the four "names" cases) use the same
  // server; each gets its own capture folder, named after the protection.
  std::map<std::string, std::unique_ptr<Server>> unprotected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Sent to_protected{protected_server.port(), protected_server.token(),
                            protected_server.Cookie()};
    Reply refused = c.send(to_protected);
    EXPECT_EQ(refused.status, c.refused) << refused.body;
    // Nothing of a file in the answer (but for the cap of realisations,
    // which shows the user's form again, with the reason).
    if (c.refused != 422) {
      EXPECT_EQ(refused.body.find("Example project"), std::string::npos);
    }
    auto& other = unprotected[c.protection];
    if (!other) {
      other = std::make_unique<Server>(layout, ServeWithout(c.protection),
                                       c.protection);
    }
    // An unprotected server that did not start ends the test, since its status would say nothing.
    ASSERT_TRUE(other->ok()) << other->process().err();
    Reply served = c.send({other->port(), other->token(), other->Cookie()});
    EXPECT_EQ(served.status, c.unprotected) << served.body;
  }
  // The protected server still serves.
  EXPECT_EQ(Exchange(protected_server.port(),
                     Request("GET", "/", protected_server.port(),
                             {protected_server.Cookie()}))
                .status,
            200);
}

// The peak resident size grows by less than 8 MiB for a chunked body of
// 64 MiB; without the cap, by more than the body.
TEST(Serve, AnEndlessChunkedBodyTakesNoMemory) {
  Layout layout;
  // Each server is started once, capped by the real build and uncapped by the testbed.
  struct Case {
    std::vector<std::string> args;
    bool capped;
  } cases[] = {{Serve(), true}, {ServeWithout("body-cap"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Server server(layout, c.args, c.capped ? "capped" : "uncapped");
    ASSERT_TRUE(server.ok()) << server.process().err();
    const int port = server.port();
    // A page first, so that what the server needs anyway is in.
    ASSERT_EQ(Exchange(port, Request("GET", "/project?file=p.dat", port,
                                     {server.Cookie()}))
                  .status,
              200);
    // Measured after a page has been served, so that growth counts only what the body costs.
    const long before = PeakResidentKb(server.process().pid());
    ASSERT_GT(before, 0);
    const std::string head =
        "POST /project HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\n" + server.Cookie() + "\r\n" + kForm +
        "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    uint64_t sent = 0;
    // 64 << 20 is 67,108,864 bytes; `sent` reports how many the server took before answering or
    // closing.
    Reply r = server::testing::StreamChunked(port, head, "", uint64_t{64} << 20,
                                             &sent);
    const long growth = PeakResidentKb(server.process().pid()) - before;
    if (c.capped) {
      // Answered 413 or cut off, long before the 64 MiB were sent.
      EXPECT_TRUE(r.status == 413 || r.status == 0) << r.status;
      // 16 MiB sent at most.
      EXPECT_LT(sent, uint64_t{16} << 20);
      // The growth is in kB: 8 * 1024 kB is 8 MiB.
      EXPECT_LT(growth, 8 * 1024) << before << " kB before";
    } else {
      EXPECT_EQ(sent, uint64_t{64} << 20);
      // Without the cap the peak must grow by more than the 64 MiB body.
      EXPECT_GT(growth, 64 * 1024) << before << " kB before";
    }
    // Either way the server still answers afterwards.
    EXPECT_EQ(
        Exchange(port, Request("GET", "/", port, {server.Cookie()})).status,
        200);
  }
}

// 200 requests from 8 clients at once, pages and saves mixed: every answer
// is right, every saved file holds what its request asked for, and the
// server stays small.
TEST(Serve, ManyClientsAtOnce) {
  Layout layout;
  Server server(layout, Serve(), "main");
  ASSERT_TRUE(server.ok()) << server.process().err();
  const int port = server.port();
  // 8 clients with 25 requests each, 200 in all.
  constexpr int kClients = 8, kEach = 25;
  std::vector<std::string> failures(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    // Each thread writes only its own slot of `failures`, so they share nothing that needs a lock.
    clients.emplace_back([&, c] {
      for (int i = 0; i < kEach; ++i) {
        const std::string name =
            "c" + std::to_string(c) + "-" + std::to_string(i) + ".dat";
        Reply r;
        int expected = 200;
        // i % 4 picks the request: 0 the listing, 1 the form, 2 a save with a capacity that is not
        // a number (422), 3 a save under a new name (303).
        switch (i % 4) {
          case 0:
            r = Exchange(port, Request("GET", "/", port, {server.Cookie()}));
            break;
          case 1:
            r = Exchange(port, Request("GET", "/project?file=p.dat", port,
                                       {server.Cookie()}));
            break;
          case 2:
            r = Exchange(port, Request("POST", "/project", port,
                                       {server.Cookie(), kForm},
                                       "file=p.dat&v.capacity=abc"));
            expected = 422;
            break;
          default:
            r = Exchange(
                port,
                Request(
                    "POST", "/project", port, {server.Cookie(), kForm},
                    "file=p.dat&action=save&saveas=" + name +
                        "&v.capacity=" + std::to_string(100 + c * kEach + i)));
            expected = 303;
        }
        if (r.status != expected) {
          failures[c] += name + ": " + std::to_string(r.status) + "\n";
        }
      }
    });
  }
  for (std::thread& t : clients) t.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  int saved = 0;
  for (int c = 0; c < kClients; ++c) {
    // The saves are i = 3, 7, ..., 23: six per client, 48 in all.
    for (int i = 3; i < kEach; i += 4) {
      const std::string bytes =
          ReadBytes(layout.served() / ("c" + std::to_string(c) + "-" +
                                       std::to_string(i) + ".dat"));
      std::string third =
          bytes.substr(bytes.find('\n', bytes.find('\n') + 1) + 1);
      EXPECT_EQ(third.substr(0, third.find(' ')),
                std::to_string(100 + c * kEach + i));
      ++saved;
    }
  }
  EXPECT_EQ(saved, kClients * 6);
#ifdef KESTRUNE_SANITIZED
  // 512 * 1024 kB is 512 MiB.
  constexpr long kMostKb = 512 * 1024;  // the sanitizers' own shadow memory
#else
  // 64 MiB.
  constexpr long kMostKb = 64 * 1024;
#endif
  EXPECT_LT(PeakResidentKb(server.process().pid()), kMostKb);
  EXPECT_EQ(server.process().Stop(SIGTERM), 0);
}

// A save through the form must give byte for byte the file that `set` writes with the same
// changes.
TEST(Serve, SaveAsWritesWhatSetWrites) {
  Layout layout;
  Server server(layout, Serve(), "main");
  ASSERT_TRUE(server.ok()) << server.process().err();
  const int port = server.port();
  Reply saved = Exchange(
      port, Request("POST", "/project", port,
                    {server.Cookie(), kForm, "Sec-Fetch-Site: same-origin"},
                    "file=p.dat&v.price.2=0.07&v.capacity=60&v.nreal=3000"
                    "&action=save&saveas=q.dat"));
  EXPECT_EQ(saved.status, 303) << saved.body;
  EXPECT_EQ(saved.Header("location"), "/project?file=q.dat&saved=1");
  // The three prices are all given, since only the second one was changed in the form.
  Background set({KESTRUNE_BINARY, "set", (layout.served() / "p.dat").string(),
                  "price=0.04,0.07,0.06", "capacity=60", "nreal=3000", "-o",
                  (layout.root() / "r.dat").string()},
                 layout.root(), layout.runtime());
  while (set.Running()) std::this_thread::sleep_for(5ms);
  const std::string expected = ReadBytes(layout.root() / "r.dat");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadBytes(layout.served() / "q.dat"), expected);
  // Again, without the box ticked: refused, the file as it was.
  Reply again =
      Exchange(port, Request("POST", "/project", port, {server.Cookie(), kForm},
                             "file=p.dat&action=save&saveas=q.dat"));
  // The same name again, without the box that allows overwriting: refused, the file kept as it
  // was.
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(ReadBytes(layout.served() / "q.dat"), expected);
  // No temporary file left in the folder.
  for (const auto& e : fs::directory_iterator(layout.served())) {
    // No name starting with ".kestrune-" may be left in the served folder.
    EXPECT_NE(e.path().filename().string().rfind(".kestrune-", 0), 0u)
        << e.path();
  }
}

// Bad options end with status 2, a served path that is missing or not a folder with status 3, and
// nothing is written on standard output.
TEST(Serve, CommandLine) {
  Layout layout;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"--listen", "somewhere"}, 2, "--listen takes an IPv4 or IPv6 address"},
      {{"--port", "70000"}, 2, "--port"},
      {{(layout.root() / "none").string()}, 3, "cannot serve"},
      {{(layout.served() / "p.dat").string()}, 3, "cannot serve"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = Serve();
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Waited for until it ends; Stop then returns the recorded status without sending any signal.
    Background run(argv, layout.root(), layout.runtime());
    while (run.Running()) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(run.Stop(SIGTERM), c.status) << run.err();
    EXPECT_NE(run.err().find(c.err), std::string::npos) << run.err();
    EXPECT_EQ(run.out(), "");
  }
  // --help ends with status 0 and names the --max-realisations option.
  Background help({KESTRUNE_BINARY, "serve", "--help"}, layout.root(),
                  layout.runtime());
  while (help.Running()) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(help.Stop(SIGTERM), 0);
  EXPECT_NE(help.out().find("--max-realisations"), std::string::npos);
  // A port already taken.
  Server first(layout, Serve(), "first");
  ASSERT_TRUE(first.ok()) << first.process().err();
  // A second server on the port the first one holds must end with status 1.
  Background second({KESTRUNE_BINARY, "serve", "--port",
                     std::to_string(first.port()), layout.served().string()},
                    layout.root(), layout.runtime());
  while (second.Running()) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(second.Stop(SIGTERM), 1);
  EXPECT_NE(second.err().find("cannot listen on 127.0.0.1 port " +
                              std::to_string(first.port())),
            std::string::npos)
      << second.err();
}

}  // namespace
}  // namespace kestrune
