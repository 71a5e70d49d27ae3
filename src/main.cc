// Process entry: starts the full-screen console, runs the start procedure and
// leaves the last screen visible. A run that stops early (Abort, the keyboard
// input gone) unwinds to here: the tables are closed, so what was written
// reaches the files, and the terminal is restored before the process ends.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "tarnwick.h"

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
  try {
    tarnwick(run);
  } catch (const platform::RunStopped& stop) {
    run.exit_code = stop.exit_code();
    stopped_because = stop.what();
  }
  areas.CloseAll();
  console.Shutdown();
  platform::InstallConsole(nullptr);
  if (!stopped_because.empty()) std::fprintf(stderr, "tarnwick: %s\n", stopped_because.c_str());
  return run.exit_code;
}
