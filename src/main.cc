// Process entry: starts the full-screen console, runs the start procedure and
// leaves the last screen visible.
#include <memory>

#include "platform/platform.h"
#include "tarnwick.h"

int main() {
  platform::Console console(platform::MakeCursesTerminal());
  platform::InstallConsole(&console);
  platform::WorkAreas areas;
  Run run{console, areas};
  tarnwick(run);
  areas.CloseAll();
  console.Shutdown();
  platform::InstallConsole(nullptr);
  return 0;
}
