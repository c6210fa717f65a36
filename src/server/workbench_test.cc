/*
 * Tests the workbench end to end through Handle, over a scratch folder holding a copy of the
 * example project as p.dat, a symbolic link to a file outside the folder, and a FIFO. Get and Post
 * build requests that send this server's Host; a POST also sends a form content type and a
 * same-origin Sec-Fetch-Site. The cookie is added wherever a test wants the token. Send builds a
 * fresh folder, queue and workbench for each request, so only the folder's files, the studies'
 * call count and the log carry over between requests. EchoStudies answers with the ask it
 * received, so tests can read the realisation total from the body.
 */
#include "server/workbench.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>

#include "project/project_changes.h"
#include "project/project_describe.h"
#include "project/project_edit.h"
#include "project/project_scan.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::server {
namespace {

namespace fs = std::filesystem;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Any 64 characters serve as the token. kCookie pairs it with the name CookieName gives for port
// 8080, and kHost is the address Send listens on.
const std::string kToken(64, 'c');
const std::string kCookie = "kestrune-8080=" + kToken;
const char kHost[] = "127.0.0.1:8080";
const std::string kExample = KESTRUNE_EXAMPLES_DIR "/Project01.dat";

// Runs and comparisons that answer with what they were asked.
class EchoStudies : public StudyActions {
 public:
  // Counts each call and throws for throws.dat, so the failure path of Study can be seen.
  StudyReply Run(const RunAsk& ask, std::stop_token) override {
    ++calls;
    if (ask.project.name == "throws.dat") throw std::runtime_error("secret");
    return {200, "text/plain",
            "run of " + ask.project.name + ", " +
                std::to_string(ask.realisations) + " realisations"};
  }
  StudyReply Compare(const CompareAsk& ask, std::stop_token) override {
    ++calls;
    return {200, "text/plain",
            "comparison of " + std::to_string(ask.alternatives.size()) + ", " +
                std::to_string(ask.realisations) + " realisations"};
  }
  // Atomic because the study layer may be called on a thread other than the one that built it.
  std::atomic<int> calls = 0;
};

class WorkbenchTest : public ::testing::Test {
 protected:
  // The FIFO and the link give the folder entries that are not regular files. The link's target
  // sits beside the served folder, outside it. mkfifo must succeed, or the test stops.
  void SetUp() override {
    fs::create_directory(served());
    WriteBytes(served() / "p.dat", ReadBytes(kExample));
    WriteBytes(scratch_ / "secret.dat", ReadBytes(kExample));
    fs::create_symlink(scratch_ / "secret.dat", served() / "link.dat");
    ASSERT_EQ(::mkfifo((served() / "fifo.dat").c_str(), 0600), 0);
  }
  fs::path served() const { return scratch_ / "served"; }

  // A workbench over the served folder with `protections`.
  HttpResponse Send(const HttpRequest& request, Protections protections = {}) {
    // Opening the folder, reading the schema and building the workbench on every call lets a test
    // switch protections from one request to the next. The cap here is 5000 realisations.
    std::string error;
    auto folder =
        ServedFolder::Open(served().string(), protections.names, &error);
    WorkbenchSettings settings;
    settings.protections = protections;
    settings.listen = {"127.0.0.1", 8080, false, false};
    settings.token = kToken;
    settings.max_realisations = 5000;
    RunQueue queue(RunQueue::Limits{});
    Workbench bench(*folder, *ReadFormSchema(ProjectSchema(), &error), settings,
                    &studies_, &queue,
                    [this](const std::string& line) { log_ += line + "\n"; });
    return bench.Handle(request);
  }

  static HttpRequest Get(std::string target, Headers extra = {}) {
    // The host field is headers[0]; tests replace it by index.
    HttpRequest r{"GET", std::move(target), {{"host", kHost}}, ""};
    return With(std::move(r), extra);
  }
  static HttpRequest Post(std::string target, std::string body,
                          Headers extra = {}) {
    // Header order is relied on: host at 0, content-type at 1, sec-fetch-site at 2.
    // RefusedRequests and RefusedWhateverTheProtections change or remove fields by these indices.
    HttpRequest r{"POST",
                  std::move(target),
                  {{"host", kHost},
                   {"content-type", "application/x-www-form-urlencoded"},
                   {"sec-fetch-site", "same-origin"}},
                  std::move(body)};
    return With(std::move(r), extra);
  }
  // `r` with the header fields of `extra`, each in place of one of the
  // same name.
  static HttpRequest With(HttpRequest r, const Headers& extra) {
    // Names are compared exactly, so extra fields must be lower case, like the defaults, to
    // replace them.
    for (const auto& field : extra) {
      auto same =
          std::find_if(r.headers.begin(), r.headers.end(),
                       [&](const auto& h) { return h.first == field.first; });
      if (same != r.headers.end()) {
        same->second = field.second;
      } else {
        r.headers.push_back(field);
      }
    }
    return r;
  }
  // Returns the first header named `name`, or the empty string when there is none; the empty
  // result is how tests check that no cookie was set.
  static std::string HeaderOf(const HttpResponse& r, const std::string& name) {
    for (const auto& [key, value] : r.headers) {
      if (key == name) return value;
    }
    return "";
  }

  ScratchDir scratch_;
  EchoStudies studies_;
  std::string log_;
};

// Each request that must be refused, with its status, and the protection
// without which it is served: switched off, the same request passes.
TEST_F(WorkbenchTest, RefusedRequests) {
  const std::pair<std::string, std::string> cookie{"cookie", kCookie};
  // replace=1 lets this save succeed when its protection is off, even after an earlier case has
  // written new.dat.
  const std::string save = "file=p.dat&action=save&saveas=new.dat&replace=1";
  auto with_host = [&](HttpRequest r, std::string host) {
    r.headers[0].second = std::move(host);
    return r;
  };
  // Every protection stays on except `p`; with all of them on, each case below is refused.
  auto without = [](bool Protections::*p) {
    Protections off;
    off.*p = false;
    return off;
  };
  struct Case {
    const char* what;
    HttpRequest request;
    int status;
    bool Protections::*protection;
  } cases[] = {
      {"a foreign Host", with_host(Get("/", {cookie}), "attacker.example:8080"),
       421, &Protections::host},
      {"a cross-site POST",
       Post("/project", save, {cookie, {"sec-fetch-site", "cross-site"}}), 403,
       &Protections::cross_origin},
      {"a POST from another origin",
       [&] {
         HttpRequest r = Post("/project", save,
                              {cookie, {"origin", "http://attacker.example"}});
         // Index 2 is the sec-fetch-site that Post added, so only Origin is left to judge the
         // request.
         r.headers.erase(r.headers.begin() + 2);  // no Sec-Fetch-Site
         return r;
       }(),
       403, &Protections::cross_origin},
      {"a POST without the token", Post("/project", save), 403,
       &Protections::token},
      {"a page without the token", Get("/"), 403, &Protections::token},
      {"../", Get("/project?file=../secret.dat", {cookie}), 400,
       &Protections::names},
      {"an absolute path",
       Get("/project?file=" + PercentEncode((scratch_ / "secret.dat").string()),
           {cookie}),
       400, &Protections::names},
      {"a symbolic link out of the folder",
       Get("/project?file=link.dat", {cookie}), 403, &Protections::names},
      {"a FIFO", Get("/project?file=fifo.dat", {cookie}), 403,
       &Protections::names},
      {"saving as ../",
       Post("/project", "file=p.dat&action=save&saveas=..%2Fout.dat", {cookie}),
       400, &Protections::names},
      {"more realisations than the cap",
       Post("/run", "file=p.dat&realisations=2501&fields=2", {cookie}), 422,
       &Protections::realisations_cap},
  };
  // Each case is sent twice: once with every protection on, and once with only its own protection
  // off, which must be answered below 400. With names off, the ../ and absolute-path cases read
  // the file outside the folder.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpResponse refused = Send(c.request);
    EXPECT_EQ(refused.status, c.status) << refused.body;
    // Nothing of the folder to a request that is not known to be the
    // user's.
    if (c.protection == &Protections::host ||
        c.protection == &Protections::cross_origin ||
        c.protection == &Protections::token) {
      EXPECT_EQ(refused.body.find(served().string()), std::string::npos);
    }
    // With the cap off, the cap case's 2501 × 2 = 5002 realisations go through to EchoStudies.
    HttpResponse served = Send(c.request, without(c.protection));
    EXPECT_LT(served.status, 400) << served.body;
  }
  // Whatever was read or saved along the way, the file outside the folder is unchanged.
  EXPECT_EQ(ReadBytes(scratch_ / "secret.dat"), ReadBytes(kExample));
}

TEST_F(WorkbenchTest, RefusedWhateverTheProtections) {
  const std::pair<std::string, std::string> cookie{"cookie", kCookie};
  // PUT is refused with 405 and the Allow list, since the method is checked first.
  HttpRequest put = Get("/", {cookie});
  put.method = "PUT";
  HttpResponse r = Send(put);
  EXPECT_EQ(r.status, 405);
  EXPECT_EQ(HeaderOf(r, "Allow"), "GET, HEAD, POST");
  HttpRequest json = Post("/project", "{}", {cookie});
  // headers[1] is the content type Post set.
  json.headers[1].second = "application/json";
  EXPECT_EQ(Send(json).status, 415);
  // %zz is no percent escape, so the body does not decode: 400.
  EXPECT_EQ(Send(Post("/project", "a=%zz", {cookie})).status, 400);
  EXPECT_EQ(Send(Get("/nothing", {cookie})).status, 404);
  EXPECT_EQ(Send(Get("/project?file=none.dat", {cookie})).status, 404);
  // /project with no file field gets 400.
  EXPECT_EQ(Send(Get("/project", {cookie})).status, 400);
}

TEST_F(WorkbenchTest, TheTokenLinkSetsThisPortsCookie) {
  // A link without next redirects to /.
  HttpResponse r = Send(Get("/?token=" + kToken));
  EXPECT_EQ(r.status, 303);
  EXPECT_EQ(HeaderOf(r, "Location"), "/");
  EXPECT_EQ(HeaderOf(r, "Set-Cookie"),
            kCookie + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(HeaderOf(Send(Get("/?token=" + kToken +
                              "&next=%2Fproject%3Ffile%3Dp.dat")),
                     "Location"),
            "/project?file=p.dat");
  // Each of these leaves Location at /: two leading slashes, a scheme, a backslash after the
  // slash, and a path not starting with a slash.
  for (const char* next : {"%2F%2Fattacker.example", "http%3A%2F%2Fa.example",
                           "%2F%5Cattacker.example", "x"}) {
    EXPECT_EQ(
        HeaderOf(Send(Get("/?token=" + kToken + "&next=" + next)), "Location"),
        "/")
        << next;
  }
  // A token of the same length with other characters is refused and sets no cookie.
  HttpResponse wrong = Send(Get("/?token=" + std::string(64, 'd')));
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(HeaderOf(wrong, "Set-Cookie"), "");
}

TEST_F(WorkbenchTest, SaveAsWritesWhatSetWrites) {
  const std::pair<std::string, std::string> cookie{"cookie", kCookie};
  // v.price.2 changes one element of price and v.capacity changes the capacity. The expected bytes
  // come from the same changes written as change texts and applied by EditProjectText, so the form
  // save and the text edit must agree byte for byte.
  HttpResponse r = Send(
      Post("/project",
           "file=p.dat&v.price.2=0.07&v.capacity=60&action=save&saveas=new.dat",
           {cookie}));
  EXPECT_EQ(r.status, 303) << r.body;
  EXPECT_EQ(HeaderOf(r, "Location"), "/project?file=new.dat&saved=1");
  std::string error;
  std::vector<std::string> texts = {"price=0.04,0.07,0.06", "capacity=60"};
  std::optional<std::string> set = EditProjectText(
      ProjectText(ReadBytes(kExample)), *ParseChanges(texts, &error), &error);
  EXPECT_EQ(ReadBytes(served() / "new.dat"), *set);

  // Never over a file without the box ticked.
  r = Send(Post("/project",
                "file=p.dat&v.capacity=70&action=save&saveas=new.dat",
                {cookie}));
  // new.dat exists now, so a save without replace=1 is a 409 and leaves the file as it was.
  EXPECT_EQ(r.status, 409);
  EXPECT_NE(r.body.find("new.dat exists"), std::string::npos);
  EXPECT_EQ(ReadBytes(served() / "new.dat"), *set);
  r = Send(Post("/project",
                "file=p.dat&v.capacity=70&action=save&saveas=new.dat&replace=1",
                {cookie}));
  EXPECT_EQ(r.status, 303);
  EXPECT_NE(ReadBytes(served() / "new.dat"), *set);
  // Never through a link, even with the box ticked.
  r = Send(Post("/project", "file=p.dat&action=save&saveas=link.dat&replace=1",
                {cookie}));
  // link.dat is not a regular file, so the save is refused with 403 even with replace=1, and
  // link.dat stays a link.
  EXPECT_EQ(r.status, 403);
  EXPECT_TRUE(fs::is_symlink(served() / "link.dat"));
}

TEST_F(WorkbenchTest, TheTextViewKeepsTheFile) {
  const std::pair<std::string, std::string> cookie{"cookie", kCookie};
  // Base64 may contain '+', '/' and '=', which a form body would misread, so the base field is
  // percent-encoded.
  const std::string base = ReadBytes(kExample);
  // Form to text: the same bytes in the text area.
  HttpResponse text = Send(Post(
      "/project", "base=" + PercentEncode(Base64Encode(base)) + "&action=text",
      {cookie}));
  EXPECT_EQ(text.status, 200);
  EXPECT_NE(text.body.find("check-summary\">\nExample project: 55 MW"),
            std::string::npos);
  // Text (as a browser sends it, with CR LF) to a saved file: LF kept.
  std::string sent;
  // Every LF becomes CR LF, as a browser sends a text area. eol=lf asks for LF back, so the saved
  // file must equal the original.
  for (char c : base)
    sent += c == '\n' ? std::string("\r\n") : std::string(1, c);
  HttpResponse saved =
      Send(Post("/project",
                "text=" + PercentEncode(sent) +
                    "&eol=lf&action=save&view=text&saveas=t.dat",
                {cookie}));
  EXPECT_EQ(saved.status, 303) << saved.body;
  EXPECT_EQ(ReadBytes(served() / "t.dat"), base);
  // Text to form: the values read from it.
  HttpResponse form = Send(
      Post("/project", "text=" + PercentEncode(sent) + "&eol=lf&action=form",
           {cookie}));
  // The form page carries the project's bytes back in the base field, so the next post edits these
  // bytes.
  EXPECT_EQ(form.status, 200);
  EXPECT_NE(
      form.body.find("name=\"base\" value=\"" + Base64Encode(base) + "\""),
      std::string::npos);
}

TEST_F(WorkbenchTest, BadInputGetsTheMessagesNeverA500) {
  const std::pair<std::string, std::string> cookie{"cookie", kCookie};
  // Each body holds a value that cannot be used, whether the action shows, checks or saves. Every
  // one must come back as 422, with the error shown and the field marked invalid.
  for (const char* body :
       {"file=p.dat&v.capacity=abc&action=check",
        "file=p.dat&v.nclass=60&action=save&saveas=x.dat",
        "file=p.dat&v.price.2=0%2C07&action=text",
        "file=p.dat&v.capacity=abc&action=save&saveas=x.dat"}) {
    HttpResponse r = Send(Post("/project", body, {cookie}));
    EXPECT_EQ(r.status, 422) << body;
    EXPECT_NE(r.body.find("<strong>Error:</strong>"), std::string::npos);
    EXPECT_NE(r.body.find("aria-invalid=\"true\""), std::string::npos);
  }
  // None of the refused saves wrote x.dat.
  EXPECT_FALSE(fs::exists(served() / "x.dat"));
  EXPECT_EQ(Send(Post("/project",
                      "file=p.dat&action=save&saveas=..%2Fout.dat&replace=1",
                      {cookie}))
                .status,
            400);
  EXPECT_FALSE(fs::exists(scratch_ / "out.dat"));
  // "%%%" does not decode as a form body and "AAA" does not decode as base64; both give 400.
  EXPECT_EQ(Send(Post("/project", "base=%%%", {cookie})).status, 400);
  EXPECT_EQ(Send(Post("/project", "base=AAA", {cookie})).status, 400);
  // First a form that carries no project at all, then a project with an unknown action: each gives
  // 400.
  EXPECT_EQ(Send(Post("/project", "action=check", {cookie})).status, 400);
  EXPECT_EQ(Send(Post("/project", "file=p.dat&action=fly", {cookie})).status,
            400);
  // The name check refuses ".x", and the 400 page carries the save box's error.
  HttpResponse bad_name =
      Send(Post("/project", "file=p.dat&action=save&saveas=.x", {cookie}));
  EXPECT_EQ(bad_name.status, 400);
  EXPECT_NE(bad_name.body.find("id=\"save-error\""), std::string::npos);
}

TEST_F(WorkbenchTest, StudiesGoThroughTheSeamWithinTheCap) {
  const std::pair<std::string, std::string> cookie{"cookie", kCookie};
  // 2500 × 2 = 5000, exactly the cap, so the run goes through to EchoStudies.
  HttpResponse r =
      Send(Post("/run", "file=p.dat&realisations=2500&fields=2", {cookie}));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "run of p.dat, 5000 realisations");
  // The project's own count (the example's 1000) when the form gives none.
  r = Send(Post("/run", "file=p.dat&v.nreal=4000", {cookie}));
  EXPECT_EQ(r.body, "run of p.dat, 4000 realisations");
  // An edited nreal of 5001, with fields at 1, is over the cap of 5000.
  r = Send(Post("/run", "file=p.dat&v.nreal=5001", {cookie}));
  EXPECT_EQ(r.status, 422);
  // fields=0 is below the range PositiveWhole accepts.
  EXPECT_EQ(Send(Post("/run", "file=p.dat&fields=0", {cookie})).status, 422);
  // Two copies of p.dat at 2500 each total 5000; at 2501 each, the total of 5002 is refused.
  r = Send(
      Post("/compare", "file=p.dat&file=p.dat&realisations=2500", {cookie}));
  EXPECT_EQ(r.body, "comparison of 2, 5000 realisations");
  EXPECT_EQ(Send(Post("/compare", "file=p.dat&file=p.dat&realisations=2501",
                      {cookie}))
                .status,
            422);
  EXPECT_EQ(Send(Post("/compare", "file=p.dat", {cookie})).status, 422);
  // Only the three requests that passed every check reached the study layer.
  EXPECT_EQ(studies_.calls, 3);
  // A study that throws: a 500 that tells nothing of it; the log does.
  WriteBytes(served() / "throws.dat", ReadBytes(kExample));
  // EchoStudies throws for this name. The exception's text reaches the log but not the 500 page.
  r = Send(Post("/run", "file=throws.dat", {cookie}));
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body.find("secret"), std::string::npos);
  EXPECT_NE(log_.find("secret"), std::string::npos);
}

// Built without studies or a queue, the workbench still serves the list and /new, and answers a
// run with 501 once the run's checks have passed.
TEST(Workbench, WithoutTheStudyLayerStudiesAreNotAvailable) {
  ScratchDir scratch;
  WriteBytes(scratch / "p.dat", ReadBytes(kExample));
  std::string error;
  auto folder = ServedFolder::Open(scratch.path().string(), true, &error);
  WorkbenchSettings settings;
  settings.listen = {"127.0.0.1", 8080, false, false};
  settings.token = kToken;
  Workbench bench(*folder, *ReadFormSchema(ProjectSchema(), &error), settings,
                  nullptr, nullptr, [](const std::string&) {});
  // This POST sends no Sec-Fetch-Site, yet with the token cookie it reaches the study route.
  HttpRequest run{"POST",
                  "/run",
                  {{"host", kHost},
                   {"content-type", "application/x-www-form-urlencoded"},
                   {"cookie", kCookie}},
                  "file=p.dat"};
  EXPECT_EQ(bench.Handle(run).status, 501);
  // The list and the form need no study.
  HttpRequest list{"GET", "/", {{"host", kHost}, {"cookie", kCookie}}, ""};
  HttpResponse files = bench.Handle(list);
  EXPECT_EQ(files.status, 200);
  EXPECT_NE(files.body.find("<a href=\"/project?file=p.dat\">p.dat</a>"),
            std::string::npos);
  HttpRequest form{"GET", "/new", {{"host", kHost}, {"cookie", kCookie}}, ""};
  // The template project checks with no errors and no notices.
  EXPECT_NE(bench.Handle(form).body.find("No errors, no notices."),
            std::string::npos);
}

}  // namespace
}  // namespace kestrune::server
