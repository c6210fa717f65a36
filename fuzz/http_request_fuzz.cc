// Fuzz target: the workbench's request parsing, form decoding and routes,
// with no socket (the HTTP library's own parsing is not this program's).
//
// The input is a request written as text: its first line "METHOD TARGET",
// then header lines "name: value", an empty line, and the body. Unless the
// input begins with '!', the request also carries what a browser let in
// would send (the Host, the token's cookie, Sec-Fetch-Site same-origin and
// a form's content type), so that the routes past the checks are reached.
// It is served by a workbench over a scratch folder holding a project, a
// symbolic link out of the folder and a FIFO. Invariants:
//   - decoding is exact: a form that decodes encodes to one that decodes to
//     the same fields; a body that base64-decodes encodes back to itself;
//     a target that parses has a path that begins with '/';
//   - the workbench answers every request (an exception would end the
//     process) with a status from 200 to 599, a page that is valid UTF-8,
//     and no Access-Control-Allow-Origin;
//   - a refused request (4xx) changes no file; nothing is ever written
//     outside the folder, and the file outside it is never changed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "project/project_describe.h"
#include "project/project_template.h"
#include "server/form_codec.h"
#include "server/form_schema.h"
#include "server/http_message.h"
#include "server/workbench.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::fuzz {
namespace {

namespace fs = std::filesystem;
using server::HttpRequest;
using server::HttpResponse;

const std::string kToken(64, '7');

struct Bench {
  std::unique_ptr<server::ServedFolder> folder;
  std::unique_ptr<server::Workbench> workbench;
  std::string project;
};

Bench& TheBench() {
  static Bench bench = [] {
    Bench b;
    fs::create_directory("served");
    b.project = TemplateProjectText();
    WriteBytes("served/p.dat", b.project);
    WriteBytes("outside.dat", b.project);
    fs::create_symlink(fs::absolute("outside.dat"), "served/link.dat");
    ::mkfifo("served/fifo.dat", 0600);
    std::string error;
    b.folder = server::ServedFolder::Open("served", true, &error);
    FUZZ_CHECK(b.folder != nullptr);
    server::WorkbenchSettings settings;
    settings.listen = {"127.0.0.1", 8080, false, false};
    settings.token = kToken;
    settings.max_realisations = 100000;
    std::optional<std::vector<server::FormGroup>> schema =
        server::ReadFormSchema(ProjectSchema(), &error);
    FUZZ_CHECK(schema.has_value());
    b.workbench = std::make_unique<server::Workbench>(
        *b.folder, std::move(*schema), settings, nullptr, nullptr,
        [](const std::string&) {});
    return b;
  }();
  return bench;
}

// Every regular file of the folder with its bytes.
std::map<std::string, std::string> Files() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator("served")) {
    if (e.is_regular_file() && !e.is_symlink()) {
      files[e.path().filename().string()] = ReadBytes(e.path());
    }
  }
  return files;
}

// Puts the folder back as it was: the project, the link and the FIFO.
void Restore(const Bench& bench) {
  for (const auto& e : fs::directory_iterator("served")) {
    const std::string name = e.path().filename().string();
    if (name != "link.dat" && name != "fifo.dat") fs::remove(e.path());
  }
  WriteBytes("served/p.dat", bench.project);
}

HttpRequest RequestOf(std::string_view input) {
  HttpRequest request;
  const bool raw = !input.empty() && input[0] == '!';
  if (raw) input.remove_prefix(1);
  size_t head_end = input.find("\n\n");
  std::string_view head = input.substr(0, head_end);
  request.body = head_end == std::string_view::npos
                     ? std::string()
                     : std::string(input.substr(head_end + 2));
  size_t line_end = head.find('\n');
  std::string_view line = head.substr(0, line_end);
  size_t blank = line.find(' ');
  request.method = std::string(line.substr(0, blank));
  if (blank != std::string_view::npos) {
    request.target = std::string(line.substr(blank + 1));
  }
  if (!raw) {
    request.headers = {{"host", "127.0.0.1:8080"},
                       {"cookie", "kestrune-8080=" + kToken},
                       {"sec-fetch-site", "same-origin"},
                       {"content-type", "application/x-www-form-urlencoded"}};
  }
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + 1);
    line_end = head.find('\n');
    line = head.substr(0, line_end);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(line.substr(0, colon));
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.emplace_back(std::move(name), std::string(value));
  }
  return request;
}

}  // namespace
}  // namespace kestrune::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kestrune::fuzz::EnterScratchFolder(argc, argv);
  kestrune::fuzz::TheBench();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrune;
  using namespace kestrune::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The decoders on their own.
  if (std::optional<server::FormFields> form = server::DecodeForm(input)) {
    FUZZ_CHECK(server::DecodeForm(server::EncodeForm(*form)) == form);
  }
  if (std::optional<std::string> bytes = server::Base64Decode(input)) {
    FUZZ_CHECK(server::Base64Encode(*bytes) == input);
  }

  Bench& bench = TheBench();
  const HttpRequest request = RequestOf(input);
  if (std::optional<server::Target> target =
          server::ParseTarget(request.target)) {
    FUZZ_CHECK(!target->path.empty() && target->path[0] == '/');
  }
  const std::map<std::string, std::string> before = Files();
  const HttpResponse response = bench.workbench->Handle(request);
  FUZZ_CHECK(response.status >= 200 && response.status <= 599);
  for (const auto& [name, value] : response.headers) {
    FUZZ_CHECK(name != "Access-Control-Allow-Origin");
  }
  if (response.content_type.rfind("text/html", 0) == 0) {
    FUZZ_CHECK(server::IsUtf8(response.body));
  }
  if (response.status >= 400 && response.status < 500) {
    FUZZ_CHECK(Files() == before);
  }
  FUZZ_CHECK(ReadBytes("outside.dat") == bench.project);
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    FUZZ_CHECK(name == "served" || name == "outside.dat");
  }
  Restore(bench);
  return 0;
}
