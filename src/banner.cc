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

// An 80-column console needs lines 15 and 16 at exactly 80 characters and
// no line wider.
constexpr bool WidthsHold() {
  for (std::string_view line : kBanner)
    if (line.size() > 80) return false;
  return kBanner[14].size() == 80 && kBanner[15].size() == 80;
}
static_assert(WidthsHold(), "banner lines 15 and 16 must be 80 characters wide, no line wider");

}  // namespace

void ShowBanner(Run& run) {
  platform::SetPlace("TARNWICK: banner");
  run.console.Clear();
  run.console.QQOut("");
  for (std::string_view line : kBanner) run.console.QOut(line);
  run.console.Wait();
}
