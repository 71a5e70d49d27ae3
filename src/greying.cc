// Step 7: every journal of `overlay` outside the set loses its label and is
// drawn small and light grey.
#include "tarnwick.h"

void GreyOutsideJournals(Run& run) {
  platform::SetPlace("TARNWICK: greying");
  platform::WorkArea& overlay = run.areas.Select(work::kOverlayArea);
  overlay.Use(work::kOverlayTable);
  while (!overlay.Eof()) {
    if (overlay.Get(work::kWeightField).number < 0.011) {
      overlay.Replace(work::kLabelField, "");
      overlay.Replace(work::kClusterField, 1000);
      overlay.Replace(work::kBlondelField, 1000);
      overlay.Replace(work::kWeightField, 0.01);
      overlay.Replace(work::kCountOnMapField, 0);
      overlay.Replace(work::kRedField, 235);
      overlay.Replace(work::kBlueField, 235);
      overlay.Replace(work::kGreenField, 235);
    }
    overlay.Skip();
  }
}
