/*
 * Shows a run-time error as a framed box over the console's screen and reads keys until the user
 * picks Abort or a confirmed Ignore. Run drives the loop. Each pass calls Draw, which restores the
 * screen saved at construction and then lays the box out for the current terminal size, so every
 * redraw starts clean. The other four choices each open an information box over the error box and
 * then return to the loop. ShowErrorBox builds one view per error; once the console is shut down,
 * it prints the error to stderr instead and answers Abort.
 */
#include "platform/error_box_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/text.h"

namespace platform {

namespace {

// The first letters A, I, C, D, P and E all differ, so a typed letter selects at most one choice;
// ChoiceIndex must list the names in this same order.
constexpr std::array<const char*, 6> kChoices = {"Abort", "Ignore",        "Callstack",
                                                 "Debug", "Print", "Errormessage"};
enum ChoiceIndex { kAbortChoice, kIgnoreChoice, kCallstack, kDebug, kPrint, kErrormessage };

constexpr int kBoxWidth = 64;

std::string Headline(const RuntimeError& error) {
  return "Error " + error.kind + "/" + std::to_string(error.code);
}

// Cuts text into pieces of at most `width` bytes, at blanks where it can.
std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (static_cast<int>(rest.size()) > width) {
    // Cuts at the last blank at or before index width, so no piece is longer than width; with no
    // blank, or only one at the start, the cut is hard. For "ab cd" at width 3 the blank at 2
    // gives "ab", and the blank that opens the rest is dropped, leaving "cd".
    size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  }
  // The remainder is always pushed, so an empty text still gives one empty line.
  lines.push_back(rest);
  return lines;
}

// The width of a row of choices, each with a blank on either side.
int RowWidth(const std::vector<int>& row) {
  int total = 0;
  for (int i : row) total += static_cast<int>(std::string(kChoices[i]).size()) + 2;
  return total;
}

// The choices in rows of at most `width` columns: one row where they fit,
// as on a screen of 80 columns, and as many as needed on a narrow one.
std::vector<std::vector<int>> ChoiceRows(int width) {
  std::vector<std::vector<int>> rows(1);
  for (int i = 0; i < static_cast<int>(kChoices.size()); ++i) {
    std::vector<int> longer = rows.back();
    longer.push_back(i);
    // The emptiness check keeps a row's first choice even when it alone is wider than width, so no
    // row is empty and every choice is placed. On 80 columns the six labels take 54 columns
    // against 62, which makes one row.
    if (!rows.back().empty() && RowWidth(longer) > width) {
      rows.push_back({i});
    } else {
      rows.back() = longer;
    }
  }
  return rows;
}

}  // namespace

void ErrorBoxView::DrawFrame(int top, int left, int height, int width, const std::string& title) {
  // Built by appending: GCC 12 at -O3 takes `"+" + std::string(...)` for an
  // overlapping copy (-Wrestrict).
  const size_t span = static_cast<size_t>(std::max(width - 2, 0));
  std::string border = "+";
  border.append(span, '-').append(1, '+');
  std::string titled = border;
  // The title, cut to width - 6 bytes and framed by blanks, is written from column 2, so at least
  // one "-" stays on each side of it before the corners.
  if (!title.empty() && width > 6) {
    std::string label = " ";
    label.append(title, 0, static_cast<size_t>(width - 6)).append(1, ' ');
    titled.replace(2, label.size(), label);
  }
  std::string inside = "|";
  inside.append(span, ' ').append(1, '|');
  for (int r = 0; r < height; ++r) {
    console_.screen_.Put(top + r, left, r == 0 ? titled : r == height - 1 ? border : inside);
    console_.SetSpan({top + r, left, width, CellStyle::kBox});
  }
}

// The screen and its styled spans are copied before anything is drawn, so PutBack can restore what
// lay under the box; error_ is held by reference and must outlive the view.
ErrorBoxView::ErrorBoxView(Console& console, const RuntimeError& error)
    : console_(console),
      error_(error),
      saved_screen_(console.screen_),
      saved_spans_(console.spans_),
      selected_(kAbortChoice) {}

void ErrorBoxView::PutBack() {
  console_.screen_ = saved_screen_;
  console_.spans_ = saved_spans_;
  console_.FitToTerminal();
}

void ErrorBoxView::Draw() {
  // Starting each draw from the saved screen means a box laid out for an earlier terminal size
  // leaves nothing behind.
  PutBack();
  console_.CutToView();
  Screen& screen = console_.screen_;
  const RuntimeError& error = error_;
  const int selected = selected_;
  const int width = std::min(kBoxWidth, screen.cols());
  const int text_width = std::max(width - 4, 1);
  const std::vector<std::string> lines = {
      Headline(error),
      error.description,
      "Operation: " + error.operation,
      "Place: " + error.place,
  };
  const std::vector<std::vector<int>> choice_rows = ChoiceRows(width - 2);
  const int choice_count = static_cast<int>(choice_rows.size());
  // A blank row between the text and the choices where the screen has room.
  const int gap = static_cast<int>(lines.size()) + choice_count + 3 <= screen.rows() ? 1 : 0;
  const int height = static_cast<int>(lines.size()) + gap + choice_count + 2;
  const int top = std::max((screen.rows() - height) / 2, 0);
  const int left = std::max((screen.cols() - width) / 2, 0);
  DrawFrame(top, left, height, width, "Error");
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each text line is cut, not wrapped, to width - 4, which keeps it inside the bars with a
    // blank margin.
    screen.Put(top + 1 + static_cast<int>(i), left + 2, lines[i].substr(0, text_width));
  }

  // The choices, each row centred, on the rows above the bottom border.
  int cursor_row = top + height - 1 - choice_count, cursor_col = left + 1;
  for (int r = 0; r < choice_count; ++r) {
    const int row = top + height - 1 - choice_count + r;
    // Each row is centred but starts at least one column in from the left border; on 80 columns
    // the 54-column row starts 5 columns in.
    int col = left + std::max((width - RowWidth(choice_rows[r])) / 2, 1);
    for (int i : choice_rows[r]) {
      const std::string label = std::string(" ") + kChoices[i] + " ";
      screen.Put(row, col, label);
      if (i == selected) {
        console_.SetSpan({row, col, static_cast<int>(label.size()), CellStyle::kBoxSelected});
        // The cursor rests on the first letter of the selected label, just inside its leading
        // blank.
        cursor_row = row;
        cursor_col = col + 1;
      }
      col += static_cast<int>(label.size());
    }
  }
  screen.SetPos(cursor_row, std::min(cursor_col, screen.cols() - 1));
  console_.Refresh();
}

bool ErrorBoxView::ConfirmIgnore() {
  Screen& screen = console_.screen_;
  const std::string question = "Ignore the error and go on? (Y/N)";
  auto draw = [&] {
    const int width = std::min(static_cast<int>(question.size()) + 4, screen.cols());
    const int top = std::max((screen.rows() - 3) / 2, 0);
    const int left = std::max((screen.cols() - width) / 2, 0);
    DrawFrame(top, left, 3, width, "");
    screen.Put(top + 1, left + 2, question.substr(0, std::max(width - 4, 0)));
    screen.SetPos(top + 1, std::min(left + width - 2, screen.cols() - 1));
    console_.Refresh();
  };
  draw();
  for (;;) {
    // The redraw callback repaints the error box first and then the question over it. Y answers
    // yes, N or Esc answers no, and every other key is read and ignored.
    const Key key = console_.NextKey([&] {
      Draw();
      draw();
    });
    if (key.kind == Key::Kind::kEsc) return false;
    if (key.kind != Key::Kind::kChar) continue;
    if (key.ch == 'y' || key.ch == 'Y') return true;
    if (key.ch == 'n' || key.ch == 'N') return false;
  }
}

void ErrorBoxView::ShowInfoBox(const std::string& title, const std::vector<std::string>& lines) {
  Screen& screen = console_.screen_;
  auto draw = [&] {
    const int width = std::min(kBoxWidth, screen.cols());
    const int text_width = std::max(width - 4, 1);
    std::vector<std::string> shown;
    for (const auto& line : lines) {
      for (auto& piece : Wrap(line, text_width)) shown.push_back(piece);
    }
    shown.push_back("");
    shown.push_back("Press any key");
    const int max_lines = std::max(screen.rows() - 2, 1);
    // When the text is taller than the screen less its borders, lines are dropped from the front
    // so that the prompt stays visible.
    if (static_cast<int>(shown.size()) > max_lines) shown.erase(shown.begin(), shown.end() - max_lines);
    const int height = static_cast<int>(shown.size()) + 2;
    const int top = std::max((screen.rows() - height) / 2, 0);
    const int left = std::max((screen.cols() - width) / 2, 0);
    DrawFrame(top, left, height, width, title);
    for (size_t i = 0; i < shown.size(); ++i) {
      screen.Put(top + 1 + static_cast<int>(i), left + 2, shown[i]);
    }
    // 13 is the length of "Press any key", so the cursor waits just after the prompt on the row
    // above the bottom border.
    screen.SetPos(top + height - 2, std::min(left + 2 + 13, screen.cols() - 1));
    console_.Refresh();
  };
  draw();
  console_.NextKey([&] {
    Draw();
    draw();
  });
}

ErrorChoice ErrorBoxView::Run() {
  const RuntimeError& error = error_;
  const int count = static_cast<int>(kChoices.size());
  int& selected = selected_;
  ErrorChoice result = ErrorChoice::kAbort;
  for (bool done = false; !done;) {
    Draw();
    const Key key = console_.NextKey([&] { Draw(); });
    int chosen = -1;
    switch (key.kind) {
      case Key::Kind::kLeft:
      case Key::Kind::kUp:
      case Key::Kind::kShiftTab:
        // Moves wrap around: Left from Abort selects Errormessage, since (0 + 6 - 1) % 6 = 5.
        selected = (selected + count - 1) % count;
        break;
      case Key::Kind::kRight:
      case Key::Kind::kDown:
      case Key::Kind::kTab:
        selected = (selected + 1) % count;
        break;
      case Key::Kind::kHome:
        selected = 0;
        break;
      case Key::Kind::kEnd:
        selected = count - 1;
        break;
      case Key::Kind::kEnter:
        chosen = selected;
        break;
      case Key::Kind::kEsc:
        // Esc stands for Ignore, which still goes through the confirmation below.
        chosen = kIgnoreChoice;
        break;
      case Key::Kind::kChar:
        for (int i = 0; i < count; ++i) {
          // A letter only moves the selection, and Enter is still needed to take it; a letter that
          // starts no choice leaves the selection as it was.
          if (UpperAscii(static_cast<char>(key.ch)) == kChoices[i][0]) selected = i;
        }
        break;
      default:
        break;
    }
    switch (chosen) {
      case kAbortChoice:
        result = ErrorChoice::kAbort;
        done = true;
        break;
      case kIgnoreChoice:
        // If the confirmation is declined, the loop goes on with Ignore still selected.
        if (ConfirmIgnore()) {
          result = ErrorChoice::kIgnore;
          done = true;
        }
        break;
      case kCallstack:
        ShowInfoBox("Callstack", {"Called from: " + error.place, "Operation: " + error.operation});
        break;
      case kDebug:
        ShowInfoBox("Debug", {"No debugger is available in this program.",
                              "Place: " + error.place, "Operation: " + error.operation});
        break;
      case kPrint:
        ShowInfoBox("Print", {"No printer is available; nothing was printed."});
        break;
      case kErrormessage:
        ShowInfoBox("Errormessage", {Headline(error) + "  " + error.description,
                                     "Operation: " + error.operation, "Place: " + error.place});
        break;
      default:
        break;
    }
  }
  // The screen under the box is restored and shown before the answer returns.
  PutBack();
  console_.Refresh();
  return result;
}

ErrorChoice Console::ShowErrorBox(const RuntimeError& error) {
  // The lines printed before the error are in their file when the box shows
  // (a line that does not fit raises its own box first).
  alternate_.Flush();
  if (shut_down_) {
    // Nobody can answer any more: report and end the run.
    std::fprintf(stderr, "%s  %s (%s, %s)\n", Headline(error).c_str(), error.description.c_str(),
                 error.operation.c_str(), error.place.c_str());
    return ErrorChoice::kAbort;
  }
  // The view lives only for this call, which keeps its reference to error valid.
  return ErrorBoxView(*this, error).Run();
}

}  // namespace platform
