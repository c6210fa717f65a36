// Writes the fixture pages that the browser check renders: example.html
// (shaped like the example project's report, with sensitivity and precision
// figures) and one-realisation.html, into the folder named by the argument.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "outputs/html_report.h"
#include "outputs/page_fixtures_testutil.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " FOLDER\n";
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const std::pair<const char*, kestrune::PageData> pages[] = {
      {"example.html", kestrune::ExamplePage()},
      {"one-realisation.html", kestrune::OneRealisationPage()}};
  for (const auto& [name, data] : pages) {
    std::ofstream out(folder / name, std::ios::binary);
    kestrune::WriteHtmlReport(data, out);
    out.close();
    if (!out) {
      std::cerr << "cannot write " << (folder / name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
