/*
 * Keeps the screen as rows_ strings of exactly cols_ bytes each, which every method preserves,
 * plus a cursor that SetPos and Part keep on the screen. Write and NewLine move the cursor and
 * scroll, counting each scroll. Put, Blank and Part clip to the screen and leave this screen's
 * cursor alone.
 */
#include "platform/screen.h"

#include <algorithm>

namespace platform {

// Sizes below 1 become 1, so there is always a cell for the cursor.
Screen::Screen(int rows, int cols)
    : rows_(std::max(rows, 1)), cols_(std::max(cols, 1)),
      cells_(rows_, std::string(cols_, ' ')) {}

void Screen::Blank(int top, int left, int bottom, int right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, cols_ - 1);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) cells_[r][c] = ' ';
  }
}

void Screen::SetPos(int row, int col) {
  row_ = std::clamp(row, 0, rows_ - 1);
  col_ = std::clamp(col, 0, cols_ - 1);
}

void Screen::Write(std::string_view text) {
  for (char c : text) {
    cells_[row_][col_] = c;
    // The cursor never rests beyond the last column: reaching the edge
    // moves it on at once, so a full row leaves it on the next row.
    if (++col_ == cols_) NewLine();
  }
}

void Screen::Put(int row, int col, std::string_view text) {
  if (row < 0 || row >= rows_ || col >= cols_) return;
  for (size_t i = 0; i < text.size(); ++i) {
    // long keeps col + i from overflowing; bytes left of column 0 are skipped, so a negative col
    // shows only the text's tail.
    long c = col + static_cast<long>(i);
    if (c >= cols_) break;
    if (c >= 0) cells_[row][c] = text[i];
  }
}

void Screen::Grow(int rows, int cols) {
  rows_ = std::max(rows_, rows);
  cols_ = std::max(cols_, cols);
  cells_.resize(rows_, std::string(cols_, ' '));
  for (auto& line : cells_) line.resize(cols_, ' ');
}

Screen Screen::Part(int top, int left, int rows, int cols) const {
  Screen part(rows, cols);
  for (int r = 0; r < part.rows_; ++r) {
    if (top + r < 0 || top + r >= rows_) continue;
    const std::string& line = cells_[top + r];
    for (int c = 0; c < part.cols_; ++c) {
      if (left + c >= 0 && left + c < cols_) part.cells_[r][c] = line[left + c];
    }
  }
  // The cursor moves with the rectangle, then SetPos clamps it: a cursor at 1,3 in Part(2, 5, ...)
  // lands at 0,0.
  part.SetPos(row_ - top, col_ - left);
  return part;
}

void Screen::NewLine() {
  col_ = 0;
  if (row_ == rows_ - 1) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void Screen::ScrollUp() {
  cells_.erase(cells_.begin());
  cells_.emplace_back(cols_, ' ');
  ++scrolls_;
}

std::string Screen::Dump() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) {
    if (r > 0) out += '\n';
    const std::string& line = cells_[r];
    size_t end = line.find_last_not_of(' ');
    if (end != std::string::npos) out.append(line, 0, end + 1);
  }
  return out;
}

}  // namespace platform
