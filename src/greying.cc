// Step 7: every journal of `overlay` outside the set loses its label and is
// drawn small and light grey.
#include "tarnwick.h"

void GreyOutsideJournals(Run& run) {
  platform::SetPlace("TARNWICK: greying");
  platform::WorkArea& overlay = run.areas.Select(3);
  overlay.Use("overlay");
  while (!overlay.Eof()) {
    if (overlay.Get("weight").number < 0.011) {
      overlay.Replace("citedj", "");
      overlay.Replace("cluster", 1000);
      overlay.Replace("blondel", 1000);
      overlay.Replace("weight", 0.01);
      overlay.Replace("npubl", 0);
      overlay.Replace("red", 235);
      overlay.Replace("blue", 235);
      overlay.Replace("green", 235);
    }
    overlay.Skip();
  }
}
