// Step 1: the banner and the first wait for a key.
#include <array>
#include <string_view>

#include "tarnwick.h"

namespace {

// Lines 15 and 16 are exactly 80 characters wide: on an 80-column console
// each fills its row, which leaves an empty row after it.
constexpr std::array<std::string_view, 21> kBanner = {
    " This program generates overlays to the map for 2012. ",
    " ",
    " This program reads the file \"scopus.ris\" that can be saved in the ",
    " RIS-format at the interface of Scopus using only \"Source titles\" ",
    " in a document set. ",
    " ",
    " The routine writes a file \"overlay.txt\" that can be used as input ",
    " to VOSViewer for generating a journal-base map of science. ",
    " Secondly, a file Rao.txt is written with the value of the Rao-Stirling ",
    " diversity measure as an index of the interdisciplinarity of the set. ",
    " The program requires that the file tarnwick.dbf (available at ",
    " https://maps.example.org/tarnwick/), and scopus.ris are present ",
    " in the same folder. ",
    "",
    " See also: the paper by Jian Wang, Bart Thijs, and Wolfgang Glanzel in PLoS ONE,",
    " in: \"Interdisciplinarity and impact: Distinct effects of variety, balance, and ",
    " disparity\", vol. 10(5), 2015 (program notes ",
    " at https://tarnwick.example.org/program).",
    "",
    "@tarnwick developers - Dec. 2026",
    "",
};

constexpr std::array<size_t, 21> kWidths = {54, 1, 67, 66, 20, 1, 67, 60, 72, 70, 63,
                                            65, 21, 0, 80, 80, 45, 42, 0, 32, 0};

constexpr bool WidthsHold() {
  for (size_t i = 0; i < kBanner.size(); ++i)
    if (kBanner[i].size() != kWidths[i]) return false;
  return true;
}
static_assert(WidthsHold(), "a banner line has the wrong width");

}  // namespace

void ShowBanner(Run& run) {
  platform::SetPlace("TARNWICK: banner");
  run.console.Clear();
  run.console.QQOut("");
  for (std::string_view line : kBanner) run.console.QOut(line);
  run.console.Wait();
}
