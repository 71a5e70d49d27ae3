// Step 2: the export must be in the current folder; while it is missing the
// user is asked whether to look again.
#include "tarnwick.h"

namespace {
constexpr char kExport[] = "scopus.ris";
}

bool CheckExport(Run& run) {
  platform::SetPlace("TARNWICK: export check");
  if (platform::FileExists(kExport)) return true;
  std::string v1 = " ";
  run.console.Clear();
  for (;;) {
    run.console.SayAt(10, 10, " There is no file scopus.ris");
    run.console.SayAt(11, 10, " Retry? (Y/N) ");
    run.console.ReadField(run.console.row(), run.console.col() + 1, v1);
    // The answer is tested before the file: "n" ends the run even when the
    // export has appeared meanwhile.
    if (platform::EqualsLoose(v1, "n") || platform::EqualsLoose(v1, "N")) return false;
    if (platform::FileExists(kExport)) return true;
  }
}
