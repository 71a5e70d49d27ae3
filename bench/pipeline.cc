// pipeline: runs steps 3 to 10 of the program headless in a folder made by
// make_inputs and prints the time of each step, the peak memory and the
// diversity, and the bytes of the folder's files after each step (a table
// packed inside a step was larger inside it: run.sh samples the folder
// during the run for the peak). Meant to be run under /usr/bin/time -v for
// whole-run figures.
//
//   pipeline <folder>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench_support.h"

namespace {

// The bytes of the files in the current folder.
long long FolderBytes() {
  long long total = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    if (entry.is_regular_file(error)) total += static_cast<long long>(entry.file_size(error));
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: pipeline <folder with scopus.ris and tarnwick.dbf>\n");
    return 1;
  }
  bench::AbortOnErrorBox();
  using Clock = std::chrono::steady_clock;
  double total = 0;
  double d = 0;
  long long disk = FolderBytes();
  {
    testing_support::HeadlessRun headless;
    for (const bench::Step& step : bench::kSteps) {
      Clock::time_point start = Clock::now();
      bool went_on = step.run(*headless.run);
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      total += seconds;
      long long bytes = FolderBytes();
      if (bytes > disk) disk = bytes;
      std::printf("step %-20s %9.3f s  peak %7.1f MB  folder %7.1f MB\n", step.name, seconds,
                  static_cast<double>(bench::PeakRssKb()) / 1024.0, static_cast<double>(bytes) / 1e6);
      if (!went_on) {
        std::fprintf(stderr, "pipeline: the run ended at %s\n", step.name);
        return 1;
      }
    }
    d = headless.run->diversity;
    Clock::time_point start = Clock::now();
    headless.areas.CloseAll();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("pipeline total %.3f s  peak %.1f MB  folder at most %.1f MB between steps  d %.17g\n", total,
              static_cast<double>(bench::PeakRssKb()) / 1024.0, static_cast<double>(disk) / 1e6, d);
  return 0;
}
