// Helpers shared by the unit tests: a scratch folder that is the current
// folder while a test runs, file reading and writing, and a scripted error box.
#ifndef TARNWICK_TESTS_TEST_SUPPORT_H_
#define TARNWICK_TESTS_TEST_SUPPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error_box.h"
#include "platform/test_seams.h"

namespace testing_support {

// Makes a fresh folder under the system's temp folder and changes into it;
// the destructor changes back and removes the folder.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// A test name made of `parts` joined by "_", in letters, digits and "_"
// only (what a parameterised case's name may hold): a blank becomes
// "Blank", other characters are left out, a byte outside ASCII becomes "x"
// and its two hex digits.
std::string CaseName(const std::vector<std::string>& parts);

// A file system on which the file whose name ends with `suffix` can grow to
// `limit` bytes and no further: a write stores what fits below the limit, one
// that can store nothing fails (ENOSPC), and bytes written over the file's
// own bytes always fit. Other files are written as usual.
platform::WriteFunction FileGrowingTo(const std::string& suffix, int64_t limit);

// A close that fails (EIO) for the files whose names end with `suffix`, as a
// network file system reports a write error at the close; the handle is
// closed all the same. Other files close as usual.
platform::CloseFunction CloseFailingFor(const std::string& suffix);

// True when the environment variable CI is set to anything but "", "0" or
// "false": there every test must run, and one that cannot run here fails.
bool InCi();

}  // namespace testing_support

// Ends a test that cannot run on this machine: a skip, which the test
// command's summary names, or under CI a failure.
#define SKIP_OUTSIDE_CI(why)                                       \
  do {                                                             \
    if (::testing_support::InCi()) FAIL() << "cannot run: " << why; \
    GTEST_SKIP() << why;                                           \
  } while (false)

namespace testing_support {

// Answers every error box with `choice` and records the errors raised;
// restores the previous handler when it goes out of scope.
class ScriptedErrors {
 public:
  explicit ScriptedErrors(platform::ErrorChoice choice = platform::ErrorChoice::kIgnore);
  ~ScriptedErrors();
  const std::vector<platform::RuntimeError>& errors() const { return errors_; }
  std::vector<int> codes() const;

 private:
  platform::ErrorHandler previous_;
  std::vector<platform::RuntimeError> errors_;
};

}  // namespace testing_support

#endif  // TARNWICK_TESTS_TEST_SUPPORT_H_
