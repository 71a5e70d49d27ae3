// pipeline: runs steps 3 to 10 of the program headless in a folder made by
// make_inputs and prints the time of each step, the peak memory and the
// diversity. Meant to be run under /usr/bin/time -v for whole-run figures.
//
//   pipeline <folder>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "bench_support.h"

int main(int argc, char** argv) {
  if (argc != 2 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: pipeline <folder with scopus.ris and tarnwick.dbf>\n");
    return 1;
  }
  bench::AbortOnErrorBox();
  using Clock = std::chrono::steady_clock;
  double total = 0;
  double d = 0;
  {
    testing_support::HeadlessRun headless;
    for (const bench::Step& step : bench::kSteps) {
      Clock::time_point start = Clock::now();
      bool went_on = step.run(*headless.run);
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      total += seconds;
      std::printf("step %-20s %9.3f s  peak %7.1f MB\n", step.name, seconds,
                  static_cast<double>(bench::PeakRssKb()) / 1024.0);
      if (!went_on) {
        std::fprintf(stderr, "pipeline: the run ended at %s\n", step.name);
        return 1;
      }
    }
    d = headless.run->d;
    Clock::time_point start = Clock::now();
    headless.areas.CloseAll();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("pipeline total %.3f s  peak %.1f MB  d %.17g\n", total,
              static_cast<double>(bench::PeakRssKb()) / 1024.0, d);
  return 0;
}
