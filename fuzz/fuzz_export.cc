// Fuzz target: an arbitrary "scopus.ris" through the program's steps from
// the conversion to the matching: "temp1.txt", the line table, the journal
// table, the count and the match against a small base map. Every error box
// is answered "Ignore", as a user who goes on would; nothing may crash, hang
// or grow without bound.
//
// It also checks what the count promises: after it, `journals` holds no
// record marked deleted, and every record's `number` is a positive count.
#include <cstdint>
#include <string>

#include "fuzz_scratch.h"
#include "program_support.h"
#include "platform/test_seams.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Runs before the first input, in the process that fuzzes: with -jobs the
// parent that only starts the workers never changes its folder, so their
// logs land where the run was started.
void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzz_support::EnterScratch("tw-fuzz-export");
  platform::SetErrorHandler([](const platform::RuntimeError&) { return platform::ErrorChoice::kIgnore; });
  testing_support::WriteBaseMap("tarnwick", {{1, "Nature", "Nature", 0.1, 0.2},
                                             {2, "Science", "Science", -0.4, 0.6},
                                             {3, "Cell", "Cell", 0.3, -0.9}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUp();
  fuzz_support::WriteWhole("scopus.ris", data, size);
  testing_support::HeadlessRun headless;
  Run& run = *headless.run;
  ConvertExport(run);
  ReadJournalTitles(run);
  if (!CountJournals(run)) return 0;

  platform::WorkArea& journals = run.areas.Area(1);
  long limit = journals.RecCount() + 1;
  for (journals.GoTop(); !journals.Eof(); journals.Skip()) {
    Check(--limit >= 0);
    Check(!journals.Deleted());
    Check(platform::Val(journals.Get("number").text) >= 1);
  }
  // The matching starts where the count left the area: on its first entry.
  journals.GoTop();
  MatchOverlay(run);
  return 0;
}
