// The full-screen console: the screen model, a terminal that shows it and
// delivers keys, the screen switch (setting 17) and the alternate file
// (settings 18 and 19).
#ifndef TARNWICK_PLATFORM_CONSOLE_H_
#define TARNWICK_PLATFORM_CONSOLE_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/alternate_file.h"
#include "platform/error_box.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace platform {

class ErrorBoxView;
class FieldRead;

class Console {
 public:
  explicit Console(std::unique_ptr<Terminal> terminal);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Clearing: the whole screen blank, the cursor at 0, 0.
  void Clear();
  // `scroll` of a region with no rows to scroll: blanks it.
  void BlankRegion(int top, int left, int bottom, int right);
  // `setpos`: moves the cursor only (clipped to the screen); blanking the
  // rest of the row, as a bare `@ row, col` does, is BlankRegion's job.
  void SetPos(int row, int col);
  // Text at a row and column; the cursor stays right after it.
  void SayAt(int row, int col, std::string_view text);
  // `qout`: a new line, then the text (screen when on; alternate file when
  // copying).
  void QOut(std::string_view text);
  // `qqout`: the text at the cursor, no new line.
  void QQOut(std::string_view text);
  int row() const { return screen_.row(); }
  int col() const { return screen_.col(); }

  // `__wait` with no prompt: a new line, "Press any key to continue ... ",
  // then waits; each key's name is echoed after the prompt; function keys
  // (with or without modifiers) do not end the wait. Returns the key that did.
  Key Wait();
  // `inkey(0)`: waits for one key, shows nothing.
  Key InKey();

  // The one-field read (`_tfsget_` + `readmodal`) at row, col for a field of
  // `value.size()` characters; edits `value` by the read's key table.
  void ReadField(int row, int col, std::string& value);

  // Setting 17.
  void SetScreenOutput(bool on) { screen_output_ = on; }
  AlternateFile& alternate() { return alternate_; }

  // The error box over the current screen; returns the user's final choice
  // (Abort, or Ignore after its confirmation). The screen is put back.
  ErrorChoice ShowErrorBox(const RuntimeError& error);

  // Leaves full-screen mode, keeping the last screen visible.
  void Shutdown();

  const Screen& screen() const { return screen_; }
  std::string Dump() const { return screen_.Dump(); }

 private:
  // Shows the screen model: all of it, or what fits when the terminal is
  // smaller (View).
  void Refresh();
  // What a terminal smaller than the screen model shows of it, and the
  // styled spans on that: the part of the terminal's size that holds the
  // cursor, as near the top left as it can be.
  Screen View(std::vector<StyledSpan>& spans) const;
  // Makes the screen model what the terminal shows of it; the error box
  // lays itself out for the terminal over this and puts the model back.
  void CutToView();
  // The next key of the terminal. A resize grows the screen model to the
  // terminal's new size where that is larger and draws it again (through
  // `redraw` when given); the end of the input ends the run.
  Key NextKey(const std::function<void()>& redraw = {});
  // The screen model keeps what the program wrote when the terminal
  // shrinks, so that all of it shows again when the terminal grows back;
  // a terminal larger than the model gives it more rows and columns.
  void FitToTerminal();
  // The input is gone: the terminal is restored and the run stops
  // (RunStopped, exit code 1).
  [[noreturn]] void EndForLostInput();
  // Screen-model writes that keep the styled spans in step with the cells:
  // spans scroll with the screen and are dropped where text overwrites them.
  void ScreenWrite(std::string_view text);
  void ScreenNewLine();
  void FollowScroll(long scrolls_before);
  void DropSpans(int top, int left, int bottom, int right);
  void SetSpan(const StyledSpan& span);
  // The error box and the one-field read draw on the screen model and read
  // keys as the console does (error_box_view.h, read_field.h).
  friend class ErrorBoxView;
  friend class FieldRead;

  std::unique_ptr<Terminal> terminal_;
  Screen screen_;
  std::vector<StyledSpan> spans_;
  bool screen_output_ = true;
  AlternateFile alternate_;
  bool shut_down_ = false;
  bool insert_mode_ = false;  // Ins in a read; kept from one read to the next
};

// The console of the run: installs the error box's default handler. Tests
// may install a headless one.
void InstallConsole(Console* console);
Console* InstalledConsole();

}  // namespace platform

#endif  // TARNWICK_PLATFORM_CONSOLE_H_
