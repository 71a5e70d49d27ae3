/*
 * Drives the full-screen console: each output call changes the screen model and its styled spans,
 * then Refresh sends the model, or the part of it that fits, to the terminal. The alternate file
 * is flushed before each screen change, key read and shutdown. Spans are kept in screen
 * coordinates beside the model, so writes and new lines go through ScreenWrite or ScreenNewLine,
 * which shift spans with scrolling and drop those the text covers.
 */
#include "platform/console.h"

#include <algorithm>
#include <utility>

#include "platform/read_field.h"
#include "platform/test_seams.h"

namespace platform {

namespace {

// A function-local static, so the slot exists before any console is built and can be read by the
// destructor and InstallConsole.
Console*& Installed() {
  static Console* console = nullptr;
  return console;
}

}  // namespace

Console::Console(std::unique_ptr<Terminal> terminal)
    : terminal_(std::move(terminal)), screen_(terminal_->rows(), terminal_->cols()) {}

Console::~Console() {
  // Uninstalls first, so the error handler no longer holds a pointer to this console once it is
  // gone.
  if (Installed() == this) InstallConsole(nullptr);
  Shutdown();
}

void Console::Refresh() {
  if (shut_down_) return;
  // A terminal at least the model's size shows the whole model from its top left, with the spans
  // as they are.
  if (terminal_->rows() >= screen_.rows() && terminal_->cols() >= screen_.cols()) {
    terminal_->Show(screen_, spans_);
    return;
  }
  std::vector<StyledSpan> spans;
  const Screen view = View(spans);
  terminal_->Show(view, spans);
}

Screen Console::View(std::vector<StyledSpan>& spans) const {
  const int rows = std::clamp(terminal_->rows(), 1, screen_.rows());
  const int cols = std::clamp(terminal_->cols(), 1, screen_.cols());
  // The view moves down only as far as the cursor needs: a 25-row model on a 10-row terminal with
  // the cursor on row 20 gives top 11, showing rows 11 to 20. A cursor on row 3 gives top 0.
  const int top = std::max(screen_.row() - (rows - 1), 0);
  const int left = std::max(screen_.col() - (cols - 1), 0);
  spans.clear();
  for (const StyledSpan& span : spans_) {
    const int row = span.row - top;
    const int first = std::max(span.col - left, 0);
    // Spans are moved into view coordinates and cut at the view's right edge. A span wholly
    // outside the view is skipped.
    const int end = std::min(span.col + span.len - left, cols);
    if (row >= 0 && row < rows && first < end) spans.push_back({row, first, end - first, span.style});
  }
  return screen_.Part(top, left, rows, cols);
}

void Console::CutToView() {
  std::vector<StyledSpan> spans;
  screen_ = View(spans);
  spans_ = std::move(spans);
}

void Console::FollowScroll(long scrolls_before) {
  long moved = screen_.scrolls() - scrolls_before;
  if (moved <= 0) return;
  std::vector<StyledSpan> kept;
  for (StyledSpan span : spans_) {
    if (span.row - moved < 0) continue;
    span.row -= static_cast<int>(moved);
    kept.push_back(span);
  }
  spans_ = std::move(kept);
}

void Console::DropSpans(int top, int left, int bottom, int right) {
  std::erase_if(spans_, [&](const StyledSpan& s) {
    return s.row >= top && s.row <= bottom && s.col <= right && s.col + s.len - 1 >= left;
  });
}

void Console::SetSpan(const StyledSpan& span) {
  std::erase_if(spans_, [&](const StyledSpan& s) { return s.row == span.row && s.col == span.col; });
  spans_.push_back(span);
}

void Console::ScreenWrite(std::string_view text) {
  if (text.empty()) return;
  const int start_row = screen_.row(), start_col = screen_.col();
  const long scrolls_before = screen_.scrolls();
  screen_.Write(text);
  const long moved = screen_.scrolls() - scrolls_before;
  FollowScroll(scrolls_before);
  const int first_row = std::max<long>(0, start_row - moved);
  // The text stayed on its start row, after allowing for scrolling, so only the cells it wrote
  // lose their spans. For example, 4 characters written from column 10 drop the spans touching
  // columns 10 to 13.
  if (first_row == screen_.row() && start_row - moved >= 0) {
    DropSpans(first_row, start_col, first_row, screen_.col() - 1);
  } else {
    // The text wrapped: whatever styled cells it crossed are plain now.
    DropSpans(first_row, 0, screen_.row(), screen_.cols() - 1);
  }
}

void Console::ScreenNewLine() {
  const long scrolls_before = screen_.scrolls();
  screen_.NewLine();
  FollowScroll(scrolls_before);
}

void Console::Clear() {
  alternate_.Flush();
  screen_.Blank(0, 0, screen_.rows() - 1, screen_.cols() - 1);
  screen_.SetPos(0, 0);
  spans_.clear();
  Refresh();
}

void Console::BlankRegion(int top, int left, int bottom, int right) {
  alternate_.Flush();
  screen_.Blank(top, left, bottom, right);
  DropSpans(top, left, bottom, right);
  Refresh();
}

void Console::SetPos(int row, int col) {
  alternate_.Flush();
  screen_.SetPos(row, col);
  Refresh();
}

void Console::SayAt(int row, int col, std::string_view text) {
  alternate_.Flush();
  screen_.SetPos(row, col);
  ScreenWrite(text);
  Refresh();
}

// Lines that are not shown stay in the alternate file's buffer; a line on
// the screen is in the file too before anything else happens.
void Console::QOut(std::string_view text) {
  if (screen_output_) {
    alternate_.Flush();
    ScreenNewLine();
    ScreenWrite(text);
    Refresh();
  }
  // With the screen off, the line only joins the buffer. With it on, the flush below puts the
  // shown line in the file at once.
  alternate_.Line(text);
  if (screen_output_) alternate_.Flush();
}

void Console::QQOut(std::string_view text) {
  if (screen_output_) {
    alternate_.Flush();
    ScreenWrite(text);
    Refresh();
  }
  alternate_.Text(text);
  if (screen_output_) alternate_.Flush();
}

Key Console::NextKey(const std::function<void()>& redraw) {
  alternate_.Flush();
  for (;;) {
    Key key = terminal_->ReadKey();
    if (key.kind == Key::Kind::kInputEnded) EndForLostInput();
    // A resize is handled here and reading goes on. Any other key goes back to the caller.
    if (key.kind != Key::Kind::kResize) return key;
    FitToTerminal();
    if (redraw) {
      redraw();
    } else {
      Refresh();
    }
  }
}

void Console::FitToTerminal() { screen_.Grow(terminal_->rows(), terminal_->cols()); }

void Console::EndForLostInput() {
  Shutdown();
  StopRun(1, "the keyboard input ended (end of file or hang-up); the run stopped");
}

Key Console::Wait() {
  QOut("Press any key to continue ... ");
  for (;;) {
    Key key = NextKey();
    QQOut(KeyName(key));
    // A function key is echoed, but the wait goes on.
    if (key.kind != Key::Kind::kFunction) return key;
  }
}

Key Console::InKey() { return NextKey(); }

void Console::ReadField(int row, int col, std::string& value) { FieldRead(*this, row, col, value).Run(); }

void Console::Shutdown() {
  // The flush runs even after an earlier Shutdown, so the destructor still writes what was
  // buffered since then. The screen steps run only once.
  alternate_.Flush();
  if (shut_down_) return;
  // The line after the last output is where the shell goes on.
  ScreenNewLine();
  Refresh();
  shut_down_ = true;
  terminal_->Shutdown();
}

void InstallConsole(Console* console) {
  Installed() = console;
  if (console == nullptr) {
    SetErrorHandler(nullptr);
    return;
  }
  // The handler holds the raw pointer, so a console must be uninstalled before it is destroyed, as
  // the destructor does.
  SetErrorHandler([console](const RuntimeError& error) { return console->ShowErrorBox(error); });
}

Console* InstalledConsole() { return Installed(); }

}  // namespace platform
