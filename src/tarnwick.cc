// The start procedure: runs every step once, in order, until one of the
// three ends (refusal at the retry prompt, missing base map, normal end).
#include "tarnwick.h"

void tarnwick(Run& run) {
  ShowBanner(run);
  if (!CheckExport(run)) return EndRun(run);
  ConvertExport(run);
  ReadJournalTitles(run);
  if (!CountJournals(run)) return EndRun(run);
  if (!MatchOverlay(run)) return EndRun(run);
  GreyOutsideJournals(run);
  WriteOverlayLines(run);
  FinishOverlayFile(run);
  ComputeDiversity(run);
  ShowResult(run);
  EndRun(run);
}

// The same at all three ends: tables closed, copying to the alternate file
// off and the alternate file closed.
void EndRun(Run& run) {
  run.areas.CloseAll();
  run.console.alternate().SetCopying(false);
  run.console.alternate().SetFile("");
}
