// Step 11: the closing text, the diversity on the screen and in "Rao.txt",
// and the last wait for a key.
#include "tarnwick.h"

namespace {

constexpr char kViewerAddress[] = "https://www.vosviewer.com";
constexpr char kBaseMapAddress[] = "https://maps.example.org/tarnwick/citing_all.txt";

}  // namespace

void ShowResult(Run& run) {
  platform::SetPlace("TARNWICK: result");
  platform::Console& console = run.console;
  console.SetScreenOutput(true);
  console.BlankRegion(1, 1, 1, console.screen().cols() - 1);
  console.SetPos(1, 1);
  console.QQOut("");
  console.QOut("");
  console.QOut("");
  console.QOut(std::string("   VOsViewer is freely available at ") + kViewerAddress + " . ");
  console.QOut("");
  console.QOut("   The basemap (for all journals) can be downloaded at ");
  console.QOut(std::string("   ") + kBaseMapAddress + " .");
  console.QOut("");

  console.BlankRegion(15, 1, 15, console.screen().cols() - 1);
  console.SetPos(15, 1);
  // The file is set before copying starts, so Rao.txt holds only the next two lines: "\n", the
  // diversity line, then "\n".
  console.alternate().SetFile(work::kDiversityFile);
  console.alternate().SetCopying(true);
  // StrFixed pads to width 8 with 4 decimals and LTrim drops the leading blanks, so 0.123456
  // prints as "0.1235"; a value too wide for 8, such as 1000, prints as "********".
  console.QOut(" Rao-Stirling diversity is: " + platform::LTrim(platform::StrFixed(run.diversity, 8, 4)));
  console.QOut("");
  // Copying stops and the file closes before the note, so the note reaches the screen only.
  console.alternate().SetCopying(false);
  console.alternate().SetFile("");
  console.QOut(" (This is also written to the file 'Rao.txt'.) ");
  console.QOut("");
  console.QOut(" Press any key ... > ");
  // Waits for one key.
  console.InKey();
}
