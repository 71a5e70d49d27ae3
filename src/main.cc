// Process entry: starts the full-screen console, runs the start procedure and
// leaves the last screen visible.
#include <cstdio>
#include <memory>

#include "platform/platform.h"
#include "tarnwick.h"

int main() {
  // Two runs in one folder would share their work files: the second ends
  // before it changes anything.
  if (!platform::LockCurrentFolder()) {
    std::fputs("tarnwick: another run is working in this folder\n", stderr);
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
  tarnwick(run);
  areas.CloseAll();
  console.Shutdown();
  platform::InstallConsole(nullptr);
  return run.exit_code;
}
