#include "platform/error_box.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "platform/test_seams.h"

namespace platform {

namespace {

// Without a console nobody can answer: the error is printed and the run ends.
ErrorChoice NoConsoleHandler(const RuntimeError& e) {
  std::fprintf(stderr, "Error %s/%d  %s (%s, %s)\n", e.kind.c_str(), e.code, e.description.c_str(),
               e.operation.c_str(), e.place.c_str());
  return ErrorChoice::kAbort;
}

ErrorHandler& Handler() {
  static ErrorHandler handler = NoConsoleHandler;
  return handler;
}

// Set by StopRun: the run is on its way out.
bool& Stopping() {
  static bool stopping = false;
  return stopping;
}

std::string& Place() {
  static std::string place = "TARNWICK";
  return place;
}

std::map<int, int>& Warnings() {
  static std::map<int, int> warnings;
  return warnings;
}

}  // namespace

std::string AbortLine(const RuntimeError& error) {
  std::string line = "stopped at error " + error.kind + "/" + std::to_string(error.code) + " " +
                     error.description + " (Abort)";
  // The description may carry bytes of a file (a field name); none of them
  // reaches the terminal as a control character.
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return line;
}

void RaiseError(RuntimeError error) {
  if (Stopping()) return;
  if (error.place.empty()) error.place = Place();
  ErrorHandler& handler = Handler();
  ErrorChoice choice = handler ? handler(error) : NoConsoleHandler(error);
  if (choice == ErrorChoice::kAbort) StopRun(2, AbortLine(error));
}

void RaiseWarning(int code, const std::string& /*description*/) { ++Warnings()[code]; }

int WarningCount(int code) {
  auto it = Warnings().find(code);
  return it == Warnings().end() ? 0 : it->second;
}

void SetPlace(std::string place) { Place() = std::move(place); }

ErrorHandler SetErrorHandler(ErrorHandler handler) {
  ErrorHandler previous = std::move(Handler());
  Handler() = handler ? std::move(handler) : NoConsoleHandler;
  Stopping() = false;  // a new handler answers for a new run
  return previous;
}

void StopRun(int exit_code, const std::string& why) {
  StopAsking();
  throw RunStopped(exit_code, why);
}

void StopAsking() { Stopping() = true; }

}  // namespace platform
