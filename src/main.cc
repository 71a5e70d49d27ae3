// Process entry: starts the full-screen console, runs the start procedure and
// leaves the last screen visible.
#include <cstdio>
#include <memory>

#include "platform/platform.h"
#include "tarnwick.h"

int main() {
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
  return 0;
}
