// Process entry: starts the full-screen console, runs the start procedure and
// leaves the last screen visible. A run that stops early (Abort, the keyboard
// input gone, any other exception) unwinds to here: the tables are closed, so
// what was written reaches the files, and the terminal is restored before the
// process ends with one line on standard error that says why.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "platform/platform.h"
#include "tarnwick.h"

namespace {

// What the exception being handled says, for the line on standard error.
std::string CurrentFailure() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "an unknown error";
  }
}

}  // namespace

int main() {
  // Two runs in one folder would share their work files: the second ends
  // before it changes anything, and so does a run that cannot lock the
  // folder against a second one.
  std::string unlocked_because;
  if (!platform::LockCurrentFolder(&unlocked_because)) {
    std::fprintf(stderr, "tarnwick: %s\n", unlocked_because.c_str());
    return 1;
  }
  std::unique_ptr<platform::Terminal> terminal;
  try {
    terminal = platform::MakeCursesTerminal();
  } catch (const platform::TerminalUnavailable& problem) {
    std::fprintf(stderr, "tarnwick: %s\n", problem.what());
    return 1;
  }
  platform::Console console(std::move(terminal));
  platform::InstallConsole(&console);
  platform::WorkAreas areas;
  Run run{console, areas};
  std::string stopped_because;
  // Any other failure (memory that cannot be had, say) ends the run the same
  // way, with exit code 1 and a line that names it.
  auto failed = [&](const std::string& what) {
    platform::StopAsking();
    if (!stopped_because.empty()) return;
    run.exit_code = 1;
    stopped_because = "the run failed: " + what;
  };
  try {
    tarnwick(run);
  } catch (const platform::RunStopped& stop) {
    run.exit_code = stop.exit_code();
    stopped_because = stop.what();
  } catch (...) {
    failed(CurrentFailure());
  }
  try {
    areas.CloseAll();
  } catch (...) {
    failed(CurrentFailure());
  }
  console.Shutdown();
  platform::InstallConsole(nullptr);
  if (!stopped_because.empty()) std::fprintf(stderr, "tarnwick: %s\n", stopped_because.c_str());
  return run.exit_code;
}
