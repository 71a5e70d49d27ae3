// The seams of the runtime layer: who answers the error box, how the
// runtime's files are written, the warnings counted, and a terminal without
// a screen. The console installs its error box through the first; tests use
// them all to script answers, fill the disk and read screens as text. The
// program itself includes none of this (platform.h does not).
#ifndef TARNWICK_PLATFORM_TEST_SEAMS_H_
#define TARNWICK_PLATFORM_TEST_SEAMS_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/error_box.h"
#include "platform/terminal.h"

namespace platform {

// Who answers the error box. Without one the error is printed and the run
// stops; the console installs its box (console.h). Returns the previous
// handler. A new handler also ends the stopping of an earlier run.
using ErrorHandler = std::function<ErrorChoice(const RuntimeError&)>;
ErrorHandler SetErrorHandler(ErrorHandler handler);

// How many warnings of `code` passed so far.
int WarningCount(int code);

// Every write of the runtime's files goes through this function; it returns
// the number of bytes stored, like write(2). Passing nullptr restores the
// real write.
using WriteFunction = std::function<long(int fd, const void* data, size_t n)>;
void SetWriteFunctionForTests(WriteFunction fn);

// Every close of a file the runtime wrote goes through this function; it
// returns 0, or -1 when the system reports a write error at the close, like
// close(2), and the handle is closed either way. Passing nullptr restores the
// real close.
using CloseFunction = std::function<int(int fd)>;
void SetCloseFunctionForTests(CloseFunction fn);

// Runs without a terminal: keys come from a script; reading past its end
// throws std::runtime_error (a test that forgot a key fails instead of hanging).
class HeadlessTerminal : public Terminal {
 public:
  HeadlessTerminal(int rows = 25, int cols = 80) : rows_(rows), cols_(cols) {}
  int rows() const override { return rows_; }
  int cols() const override { return cols_; }
  void Show(const Screen& screen, const std::vector<StyledSpan>& spans) override;
  Key ReadKey() override;
  void Shutdown() override {}

  void PushKey(const Key& key) { keys_.push_back(key); }
  // The size that rows() and cols() give from now on (push kResize to tell).
  void SetSize(int rows, int cols) { rows_ = rows; cols_ = cols; }
  void PushKeys(const std::vector<std::string>& names);
  size_t pending_keys() const { return keys_.size(); }
  // The last screen shown, as Screen::Dump gives it.
  const std::string& last_dump() const { return last_dump_; }
  int shows() const { return shows_; }
  // The styled spans and the cursor of the last screen shown.
  const std::vector<StyledSpan>& last_spans() const { return last_spans_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }

 private:
  int rows_, cols_;
  std::deque<Key> keys_;
  std::string last_dump_;
  std::vector<StyledSpan> last_spans_;
  int cursor_row_ = 0, cursor_col_ = 0;
  int shows_ = 0;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_TEST_SEAMS_H_
