// Shared pieces of the benchmarks: the steps that run without a key (3 to
// 10, when the base map exists) as a table, and a headless run in which any
// error box ends the process instead of waiting.
#ifndef TARNWICK_BENCH_BENCH_SUPPORT_H_
#define TARNWICK_BENCH_BENCH_SUPPORT_H_

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/test_seams.h"
#include "program_support.h"
#include "tarnwick.h"

namespace bench {

struct Step {
  const char* name;
  bool (*run)(Run& run);  // false: the run has ended
};

inline const Step kSteps[] = {
    {"ConvertExport", [](Run& r) { ConvertExport(r); return true; }},
    {"ReadJournalTitles", [](Run& r) { ReadJournalTitles(r); return true; }},
    {"CountJournals", [](Run& r) { return CountJournals(r); }},
    {"MatchOverlay", [](Run& r) { return MatchOverlay(r); }},
    {"GreyOutsideJournals", [](Run& r) { GreyOutsideJournals(r); return true; }},
    {"WriteOverlayLines", [](Run& r) { WriteOverlayLines(r); return true; }},
    {"FinishOverlayFile", [](Run& r) { FinishOverlayFile(r); return true; }},
    {"ComputeDiversity", [](Run& r) { ComputeDiversity(r); return true; }},
};
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

// A benchmark input must never stop at an error box: say what it was and end.
inline void AbortOnErrorBox() {
  platform::SetErrorHandler([](const platform::RuntimeError& error) {
    std::fprintf(stderr, "benchmark: error %d (%s) in %s at %s\n", error.code,
                 error.description.c_str(), error.operation.c_str(), error.place.c_str());
    std::exit(3);
    return platform::ErrorChoice::kAbort;
  });
}

// Peak resident memory of the process so far, in kilobytes.
inline long PeakRssKb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace bench

#endif  // TARNWICK_BENCH_BENCH_SUPPORT_H_
