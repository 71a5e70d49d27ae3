// Step 2: the export must be in the current folder; while it is missing the
// user is asked whether to look again.
#include "tarnwick.h"

bool CheckExport(Run& run) {
  platform::SetPlace("TARNWICK: export check");
  if (platform::FileExists(work::kExportFile)) return true;
  std::string answer = " ";  // `v1`
  run.console.Clear();
  for (;;) {
    run.console.SayAt(10, 10, " There is no file scopus.ris");
    run.console.SayAt(11, 10, " Retry? (Y/N) ");
    run.console.ReadField(run.console.row(), run.console.col() + 1, answer);
    // The answer is tested before the file: "n" ends the run even when the
    // export has appeared meanwhile.
    if (platform::EqualsLoose(answer, "n") || platform::EqualsLoose(answer, "N")) return false;
    if (platform::FileExists(work::kExportFile)) return true;
  }
}
