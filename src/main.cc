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
  platform::Console console(platform::MakeCursesTerminal());
  platform::InstallConsole(&console);
  platform::WorkAreas areas;
  Run run{console, areas};
  tarnwick(run);
  areas.CloseAll();
  console.Shutdown();
  platform::InstallConsole(nullptr);
  return run.exit_code;
}
