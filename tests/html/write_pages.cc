// Writes the pages that the browser check renders into the folder named by
// the argument: the fixture pages example.html (shaped like the example
// project's report, with sensitivity and precision figures) and
// one-realisation.html; and pages of runs made here, in-process, of the
// example project: set-changes.html (a run with --set changes, whose inputs
// table marks them), three-fields.html (a study over three well fields)
// and comparison.html (a comparison of three alternatives, one paired with
// the first and one not).
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "outputs/page/comparison_page.h"
#include "outputs/page/html_report.h"
#include "outputs/page/page_data.h"
#include "outputs/page/page_fixtures_testutil.h"
#include "study/study_fixtures_testutil.h"

namespace {

const char kVersion[] = "pages";

std::string Example() {
  return std::string(KESTRUNE_EXAMPLES_DIR) + "/Project01.dat";
}

std::string SetChangesPage() {
  const kestrune::StudyResults results = kestrune::FixtureStudy(
      Example(),
      kestrune::FixtureInputs(
          Example(), {"price=0.045,0.055,0.065", "nreal=500", "omcost=2.5"}),
      42, 1);
  return kestrune::HtmlReport(kestrune::PageDataOf(results, kVersion));
}

std::string ThreeFieldsPage() {
  const kestrune::StudyResults results = kestrune::FixtureStudy(
      Example(), kestrune::FixtureInputs(Example(), {"nreal=300"}), 42, 3);
  return kestrune::HtmlReport(kestrune::PageDataOf(results, kVersion));
}

// Three alternatives of the example: the base; a higher price, paired with
// it (the same draws); stronger wells, which need fewer of them and so
// cannot be paired.
std::string ComparisonPage() {
  return kestrune::ComparisonPage(
      kestrune::FixtureComparison(Example(),
                                  {{"base", {}},
                                   {"high-price", {"price=0.05,0.06,0.07"}},
                                   {"stronger-wells", {"wellmw=5,7,9"}}},
                                  42, 1),
      kVersion);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " FOLDER\n";
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const std::pair<const char*, std::function<std::string()>> pages[] = {
      {"example.html",
       [] { return kestrune::HtmlReport(kestrune::ExamplePage()); }},
      {"one-realisation.html",
       [] { return kestrune::HtmlReport(kestrune::OneRealisationPage()); }},
      {"set-changes.html", SetChangesPage},
      {"three-fields.html", ThreeFieldsPage},
      {"comparison.html", ComparisonPage}};
  for (const auto& [name, page] : pages) {
    std::ofstream out(folder / name, std::ios::binary);
    out << page();
    out.close();
    if (!out) {
      std::cerr << "cannot write " << (folder / name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
