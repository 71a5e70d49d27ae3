// Step 5: orders `journals` by title through the index `so`, keeps the first
// record of every run of equal titles with the run's length in `number`,
// deletes the others and packs the table.
#include "tarnwick.h"

namespace {

// The count in `so` order: every run's first record gets the run's length,
// the others are deleted, and the table is packed.
void CountRunsInIndexOrder(platform::WorkArea& journals) {
  while (!journals.Eof()) {
    std::string title = platform::Trim(journals.Get(work::kTitleField).text);  // `vso`
    long first_of_run = journals.RecNo();                                      // `vrecno`
    long count = 1;
    journals.Skip();
    while (!journals.Eof() && platform::Trim(journals.Get(work::kTitleField).text) == title) {
      ++count;
      journals.Delete();
      journals.Skip();
    }
    long next_run = journals.RecNo();  // `vrecno2`
    journals.GoTo(first_of_run);
    journals.Replace(work::kCountField, platform::LTrim(platform::StrNatural(static_cast<double>(count), 10, 0)));
    journals.GoTo(next_run);
  }
  journals.Pack();
}

}  // namespace

bool CountJournals(Run& run) {
  platform::SetPlace("TARNWICK: journal counting");
  platform::WorkArea& journals = run.areas.Select(work::kJournalsArea);
  journals.GoTop();
  if (!(run.one_pass && CountJournalsInOneWalk(journals))) {
    journals.CreateIndex(work::kTitleIndex, work::kTitleIndexKey);
    if (journals.HasIndex()) CountRunsInIndexOrder(journals);
  }
  if (!journals.HasIndex()) {
    // Without the index the walk would count the blank record after the end;
    // the run cannot go on.
    platform::RaiseError({"DBF", platform::kWarnIndexCreate, "could not create index file",
                          "DBCREATEINDEX", ""});
    run.console.Clear();
    run.console.SayAt(10, 10, " The run ends without a result: so.idx could not be created. ");
    run.console.Wait();
    run.exit_code = 1;
    return false;
  }
  return true;
}
