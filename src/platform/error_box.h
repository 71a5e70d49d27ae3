// Run-time errors: one entry point that shows the error box and either lets
// the failed operation go on ("Ignore") or stops the run ("Abort").
#ifndef TARNWICK_PLATFORM_ERROR_BOX_H_
#define TARNWICK_PLATFORM_ERROR_BOX_H_

#include <stdexcept>
#include <string>

namespace platform {

// Codes the runtime raises.
enum ErrorCode {
  kErrFileOpen = 103,       // "file open error" (alternate file, table file)
  kErrFileWrite = 104,      // "file write error"
  kErrFieldOverflow = 205,  // character or numeric field overflow
  kErrNoSuchField = 306,    // field not in the table
  kErrFieldType = 307,      // a field that must be numeric is not
  kErrNotATable = 326,      // corrupt or foreign table file
  kErrNoIndex = 415,        // seek without a controlling index
  kErrTableInUse = 421,     // table held open (locked) elsewhere
  kErrNoTable = 430,        // operation in a work area that holds no table
  kWarnIndexCreate = 902,   // "could not create index file" (a warning)
};

struct RuntimeError {
  std::string kind;         // subsystem, e.g. "DBF", "TERM", "BASE"
  int code = 0;
  std::string description;  // text shown in the box
  std::string operation;    // the runtime operation, e.g. "__DBCOPY"
  std::string place;        // where in the program (see SetPlace)
};

enum class ErrorChoice { kAbort, kIgnore };

// The run stops before its end: thrown by Abort (exit code 2) and when the
// keyboard input is gone (exit code 1). It unwinds to the process entry,
// which closes the tables (what was written reaches the files), restores the
// terminal, prints what() when it is not empty, and returns exit_code().
class RunStopped : public std::runtime_error {
 public:
  RunStopped(int exit_code, const std::string& why) : std::runtime_error(why), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

// Shows the run-time error box for `error`. Returns when the user chose to
// go on (Ignore, after its confirmation); on Abort throws RunStopped with
// exit code 2 and AbortLine(error), which the process entry prints, so that
// a box answered by keys typed ahead still says why the run ended. Once the run is stopping, errors pass without a box (closing
// the tables on the way out asks nothing more).
void RaiseError(RuntimeError error);

// "stopped at error BASE/104 write error: lines.dbf (Abort)": the error's
// kind, code and description, with control bytes shown as "?".
std::string AbortLine(const RuntimeError& error);

// Stops the run: from now on errors pass without a box; throws RunStopped.
[[noreturn]] void StopRun(int exit_code, const std::string& why);

// The run is on its way out for another reason: from now on errors pass
// without a box.
void StopAsking();

// Warnings pass without a message; they are only counted (see
// test_seams.h).
void RaiseWarning(int code, const std::string& description);

// Names the place in the program shown in the box ("TARNWICK: matching").
void SetPlace(std::string place);

}  // namespace platform

#endif  // TARNWICK_PLATFORM_ERROR_BOX_H_
