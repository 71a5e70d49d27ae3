// The device behind the console: shows the screen model and delivers keys.
// Two implementations: the ncurses terminal and a headless one for tests.
#ifndef TARNWICK_PLATFORM_TERMINAL_H_
#define TARNWICK_PLATFORM_TERMINAL_H_

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/screen.h"

namespace platform {

// Colours of a screen cell that the console draws in a special way.
enum class CellStyle { kNormal, kInactiveField, kActiveField, kBox, kBoxSelected };

struct StyledSpan {
  int row, col, len;
  CellStyle style;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The current size; it changes when the terminal is resized.
  virtual int rows() const = 0;
  virtual int cols() const = 0;
  // Shows the model (and the styled spans over it); the cursor where the
  // model has it.
  virtual void Show(const Screen& screen, const std::vector<StyledSpan>& spans) = 0;
  // Blocks until a key comes. Gives kResize when the terminal changed its
  // size, and kInputEnded when no key can come any more.
  virtual Key ReadKey() = 0;
  // Leaves full-screen mode: the last screen stays visible, the cursor is
  // shown again. Safe to call more than once.
  virtual void Shutdown() = 0;
};

// The program cannot run in this terminal; what() says why, in one line.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The ncurses terminal (the only place that includes <curses.h>). Starts
// full-screen mode; the last screen stays visible after Shutdown. Throws
// TerminalUnavailable, before it shows or changes anything, when standard
// input or output is no terminal, the terminal cannot place text at a row
// and column (TERM unset, unknown or too simple), or it has fewer than 40
// columns or 10 rows.
std::unique_ptr<Terminal> MakeCursesTerminal();

}  // namespace platform

#endif  // TARNWICK_PLATFORM_TERMINAL_H_
