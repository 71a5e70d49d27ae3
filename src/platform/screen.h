// The console's screen model: rows x columns of bytes and a cursor. Text
// wraps at the right edge and the screen scrolls up at the last row. Both
// the ncurses terminal and the headless one show this model.
#ifndef TARNWICK_PLATFORM_SCREEN_H_
#define TARNWICK_PLATFORM_SCREEN_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Screen {
 public:
  Screen(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int row() const { return row_; }
  int col() const { return col_; }

  // Blanks the rectangle (inclusive bounds, clipped to the screen).
  void Blank(int top, int left, int bottom, int right);
  // Puts the cursor at row, col (clipped to the screen).
  void SetPos(int row, int col);
  // Writes text from the cursor on; text that reaches the right edge goes on
  // at the start of the next row (scrolling at the last row), so a text that
  // fills its row exactly leaves the cursor at the start of the next row.
  void Write(std::string_view text);
  // Moves to the next row, column 0; at the last row the screen scrolls up.
  void NewLine();
  // Writes text into one row from row, col on, cut at the right edge; the
  // cursor does not move and nothing wraps or scrolls (fields, boxes).
  void Put(int row, int col, std::string_view text);

  // Makes the screen at least rows x cols: blank rows at the bottom, blank
  // columns on the right. Nothing is cut and nothing moves.
  void Grow(int rows, int cols);
  // The rows x cols rectangle from top, left on as a screen of its own
  // (blank where it reaches past this one), the cursor moved along with it
  // and kept inside.
  Screen Part(int top, int left, int rows, int cols) const;

  char At(int row, int col) const { return cells_[row][col]; }
  // One row as text, trailing blanks kept (cols bytes).
  const std::string& Row(int row) const { return cells_[row]; }
  // The whole screen, rows joined by '\n', trailing blanks of each row removed.
  std::string Dump() const;
  // How many times the screen has scrolled up since it was made; lets the
  // console move what it keeps by screen position (styled spans) along.
  long scrolls() const { return scrolls_; }

 private:
  void ScrollUp();

  int rows_, cols_;
  int row_ = 0, col_ = 0;
  long scrolls_ = 0;
  std::vector<std::string> cells_;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_SCREEN_H_
