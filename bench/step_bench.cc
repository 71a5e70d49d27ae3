// Step benchmarks on a folder made by make_inputs: the whole run (steps 3 to
// 10), each step alone (the steps before it run untimed first), and the
// diversity step beside a tight loop over the same points in memory.
//
//   step_bench [benchmark flags] <folder>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_support.h"

namespace {

// The whole run, steps 3 to 10, one fresh set of work areas per iteration.
void BM_Pipeline(benchmark::State& state) {
  for (auto _ : state) {
    testing_support::HeadlessRun headless;
    for (const bench::Step& step : bench::kSteps) {
      if (!step.run(*headless.run)) state.SkipWithError("the run ended early");
    }
    headless.areas.CloseAll();
  }
  state.counters["peak_rss_mb"] = static_cast<double>(bench::PeakRssKb()) / 1024.0;
}

// Step `state.range(0)` of the table alone; the steps before it set up its
// tables and files untimed.
void BM_Step(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  state.SetLabel(bench::kSteps[k].name);
  for (auto _ : state) {
    state.PauseTiming();
    auto headless = std::make_unique<testing_support::HeadlessRun>();
    for (int i = 0; i < k; ++i) bench::kSteps[i].run(*headless->run);
    state.ResumeTiming();
    bench::kSteps[k].run(*headless->run);
    state.PauseTiming();
    headless.reset();
    state.ResumeTiming();
  }
}

// The matched journals of "overlay.dbf" in physical order, and the sum of
// all counts, read once with the table functions.
struct Points {
  std::vector<double> npubl, x, y;
  double spubl = 0;
};

Points ReadPoints() {
  Points points;
  platform::WorkAreas areas;
  platform::WorkArea& overlay = areas.Select(3);
  overlay.Use("overlay");
  for (overlay.GoTop(); !overlay.Eof(); overlay.Skip()) {
    double npubl = overlay.Get("npubl").number;
    points.spubl += npubl;
    if (npubl == 0) continue;
    points.npubl.push_back(npubl);
    points.x.push_back(overlay.Get("x").number);
    points.y.push_back(overlay.Get("y").number);
  }
  return points;
}

// The diversity sum over the points in memory: the pair loop alone, terms in
// the same order and the same operations as the step.
double TightDiversity(const Points& p) {
  const double xspan = 2.6433;
  const double yspan = 2.7637;
  const double diagonal = std::sqrt(std::pow(xspan, 2) + std::pow(yspan, 2));
  const size_t k = p.npubl.size();
  double d = 0;
  for (size_t i = 0; i < k; ++i) {
    for (size_t j = i + 1; j < k; ++j) {
      double dx = std::fabs(p.x[i] - p.x[j]);
      double dy = std::fabs(p.y[i] - p.y[j]);
      double veuclid = std::sqrt(std::pow(dx, 2) + std::pow(dy, 2)) / diagonal;
      d = d + ((p.npubl[i] / p.spubl) * (p.npubl[j] / p.spubl)) * veuclid;
    }
  }
  return 2 * d;
}

// Makes "overlay.dbf" when an earlier run has not left it.
void EnsureOverlay() {
  if (platform::FileExists("overlay.dbf")) return;
  testing_support::HeadlessRun headless;
  for (int i = 0; i < bench::kStepCount - 1; ++i) bench::kSteps[i].run(*headless.run);
}

double step_d = -1;

void BM_DiversityStep(benchmark::State& state) {
  EnsureOverlay();
  for (auto _ : state) {
    state.PauseTiming();
    auto headless = std::make_unique<testing_support::HeadlessRun>();
    state.ResumeTiming();
    ComputeDiversity(*headless->run);
    state.PauseTiming();
    step_d = headless->run->diversity;
    headless.reset();
    state.ResumeTiming();
  }
  state.counters["d"] = step_d;
}

void BM_DiversityTightLoop(benchmark::State& state) {
  EnsureOverlay();
  Points points = ReadPoints();
  double d = 0;
  for (auto _ : state) {
    d = TightDiversity(points);
    benchmark::DoNotOptimize(d);
  }
  state.counters["k"] = static_cast<double>(points.npubl.size());
  state.counters["d"] = d;
  // The step must give this value bit for bit.
  if (step_d >= 0 && std::memcmp(&d, &step_d, sizeof d) != 0) {
    state.SkipWithError("the step's diversity differs from the tight loop's");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: step_bench [benchmark flags] <folder made by make_inputs>\n");
    return 1;
  }
  bench::AbortOnErrorBox();
  auto unit = benchmark::kMillisecond;
  benchmark::RegisterBenchmark("pipeline", BM_Pipeline)->Unit(unit)->UseRealTime()->Iterations(1);
  for (int k = 0; k < bench::kStepCount; ++k) {
    benchmark::RegisterBenchmark("step", BM_Step)->Arg(k)->Unit(unit)->UseRealTime()->Iterations(1);
  }
  benchmark::RegisterBenchmark("diversity_step", BM_DiversityStep)->Unit(unit)->UseRealTime();
  benchmark::RegisterBenchmark("diversity_tight_loop", BM_DiversityTightLoop)->Unit(unit)->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
