// The start procedure `tarnwick` and the steps of its run, in run order.
// Each step takes the run's shared state and hands its results on through
// tables, files and the fields of `Run`.
#ifndef TARNWICK_TARNWICK_H_
#define TARNWICK_TARNWICK_H_

#include <string>

#include "platform/platform.h"
#include "work_files.h"

struct Run {
  platform::Console& console;
  platform::WorkAreas& areas;
  // The Rao-Stirling diversity, shown and written at the end (`d`).
  double diversity = 0;
  // The process's exit code: 0, or 1 for a run that ended without a result
  // because it could not go on.
  int exit_code = 0;
  // Off: the steps that have a one-pass form beside their operations run
  // the operations one by one (the tests compare the two).
  bool one_pass = true;
};

// The whole program: banner, checks, work tables, overlay, diversity, result.
// Returns when the run has ended (at the refusal, the missing base map, an
// index that cannot be made, or the normal end); the caller then shuts the
// console down and exits with `exit_code`.
void tarnwick(Run& run);

// The steps, in the order the start procedure runs them. A step that returns
// false has ended the run.
void ShowBanner(Run& run);
bool CheckExport(Run& run);
void ConvertExport(Run& run);
void ReadJournalTitles(Run& run);
bool CountJournals(Run& run);
// Step 5 in one walk in table order: `journals` counted, packed and indexed
// as the walk in `so` order leaves it. False, with nothing changed, when the
// index file cannot be made.
bool CountJournalsInOneWalk(platform::WorkArea& journals);
bool MatchOverlay(Run& run);
void GreyOutsideJournals(Run& run);
void WriteOverlayLines(Run& run);
void FinishOverlayFile(Run& run);
void ComputeDiversity(Run& run);
void ShowResult(Run& run);
void EndRun(Run& run);

#endif  // TARNWICK_TARNWICK_H_
