// The console's lines and positioned text on the headless terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/test_seams.h"
#include "filming_terminal.h"

namespace platform {
namespace {

// The fixture builds a Console over a HeadlessTerminal of the given size. It keeps a raw pointer
// to the terminal so tests can still inspect what it was shown after the Console takes ownership.
class ConsoleTest : public ::testing::Test {
 protected:
  void Make(int rows, int cols) {
    auto terminal = std::make_unique<HeadlessTerminal>(rows, cols);
    // The pointer is taken before the move. After the move, the object is owned by console_ and
    // lives as long as console_ does.
    headless_ = terminal.get();
    console_ = std::make_unique<Console>(std::move(terminal));
  }
  std::string Row(int r) const { return console_->screen().Row(r); }

  HeadlessTerminal* headless_ = nullptr;
  std::unique_ptr<Console> console_;
};

// QOut starts a new line before it writes. On 10 columns, "abcdefghijKLM" fills row 1 and wraps
// "KLM" onto row 2, leaving the cursor at row 2, column 3.
TEST_F(ConsoleTest, LineWrapsAtTheRightEdge) {
  Make(5, 10);
  console_->QOut("abcdefghijKLM");
  EXPECT_EQ(console_->Dump(), "\nabcdefghij\nKLM\n\n");
  EXPECT_EQ(console_->row(), 2);
  EXPECT_EQ(console_->col(), 3);
}

// Text exactly as wide as the row moves the cursor to column 0 of the next row. The next QOut's
// own new line then skips that row, so row 2 stays blank and "next" goes on row 3.
TEST_F(ConsoleTest, LineThatFillsItsRowLeavesTheNextRowEmpty) {
  Make(6, 10);
  console_->QOut("0123456789");
  EXPECT_EQ(console_->row(), 2);
  EXPECT_EQ(console_->col(), 0);
  console_->QOut("next");
  EXPECT_EQ(Row(1), "0123456789");
  EXPECT_EQ(Row(2), std::string(10, ' '));
  EXPECT_EQ(Row(3), "next      ");
}

// An empty QOut only moves down a row. The blanks around "  two  " are written, so the cursor ends
// at column 7.
TEST_F(ConsoleTest, EmptyLineOnlyMovesAndTextKeepsItsBlanks) {
  Make(5, 20);
  console_->QOut("");
  console_->QOut("  two  ");
  EXPECT_EQ(Row(1), std::string(20, ' '));
  EXPECT_EQ(Row(2), "  two               ");
  EXPECT_EQ(console_->col(), 7);
}

// Trace on 3 rows: "one" and "two" go to rows 1 and 2. "three" scrolls the screen up, leaving one,
// two, three; "four" scrolls again, leaving two, three, four. The cursor stays on row 2.
TEST_F(ConsoleTest, LinesScrollAtTheLastRow) {
  Make(3, 10);
  for (const char* text : {"one", "two", "three", "four"}) console_->QOut(text);
  EXPECT_EQ(console_->Dump(), "two\nthree\nfour");
  EXPECT_EQ(console_->row(), 2);
}

// Filling the last row pushes the cursor past it, so the screen scrolls once. "abcd" moves up to
// row 1, and the cursor stands at row 2, column 0.
TEST_F(ConsoleTest, TextThatFillsTheLastRowScrollsOnce) {
  Make(3, 4);
  console_->SayAt(2, 0, "abcd");
  EXPECT_EQ(console_->Dump(), "\nabcd\n");
  EXPECT_EQ(console_->row(), 2);
  EXPECT_EQ(console_->col(), 0);
}

// QQOut writes at the cursor without a new line, and an empty QQOut changes nothing. So "cd"
// follows "ab" at column 5, and the cursor ends at column 7.
TEST_F(ConsoleTest, QqOutWritesAtTheCursor) {
  Make(4, 20);
  console_->SayAt(1, 3, "ab");
  console_->QQOut("");
  console_->QQOut("cd");
  EXPECT_EQ(Row(1), "   abcd             ");
  EXPECT_EQ(console_->row(), 1);
  EXPECT_EQ(console_->col(), 7);
}

TEST_F(ConsoleTest, ClearBlanksAndHomesTheCursor) {
  Make(4, 10);
  console_->QOut("x");
  console_->SayAt(3, 5, "y");
  console_->Clear();
  EXPECT_EQ(console_->Dump(), "\n\n\n");
  EXPECT_EQ(console_->row(), 0);
  EXPECT_EQ(console_->col(), 0);
}

// Both column bounds are inclusive: columns 1 to 9 of row 1 are blanked, leaving only "0". The
// cursor stays where the last SayAt put it.
TEST_F(ConsoleTest, BlankRegionKeepsTheCursorAndTheRest) {
  Make(3, 10);
  console_->SayAt(0, 0, "0123456789");
  console_->SayAt(1, 0, "0123456789");
  console_->SayAt(2, 0, "abc");
  console_->BlankRegion(1, 1, 1, 9);
  EXPECT_EQ(console_->Dump(), "0123456789\n0\nabc");
  EXPECT_EQ(console_->row(), 2);
  EXPECT_EQ(console_->col(), 3);
}

// The cursor ends at column 10 + 14 = 24, and the row past column 38 stays blank.
TEST_F(ConsoleTest, SayAtLeavesTheCursorRightAfterTheText) {
  Make(25, 80);
  console_->Clear();
  console_->SayAt(10, 10, " There is no file scopus.ris");
  console_->SayAt(11, 10, " Retry? (Y/N) ");
  EXPECT_EQ(console_->row(), 11);
  EXPECT_EQ(console_->col(), 24);
  EXPECT_EQ(Row(10).substr(10, 28), " There is no file scopus.ris");
  EXPECT_EQ(Row(10).substr(38), std::string(42, ' '));
}

// While output is off, QOut and QQOut neither write nor move the cursor. After output is switched
// back on, "seen" lands on row 1 as if nothing had been written.
TEST_F(ConsoleTest, ScreenOutputOffShowsNothing) {
  Make(4, 10);
  console_->SetScreenOutput(false);
  console_->QOut("hidden");
  console_->QQOut("too");
  EXPECT_EQ(console_->Dump(), "\n\n\n");
  EXPECT_EQ(console_->row(), 0);
  console_->SetScreenOutput(true);
  console_->QOut("seen");
  EXPECT_EQ(console_->Dump(), "\nseen\n\n");
}

struct ResizeCase {
  const char* name;
  int rows, cols;            // the terminal's new size
  int cursor_row, cursor_col;  // where the cursor stands at the resize
  std::string shown;         // what the terminal shows after it
  int shown_row, shown_col;  // and its cursor
};

class ResizeTest : public ::testing::TestWithParam<ResizeCase> {};

// The terminal changes its size during a wait: the screen model keeps all
// it holds (and grows with a larger terminal); a smaller terminal shows the
// part that holds the cursor.
TEST_P(ResizeTest, ModelKeepsItsTextAndTheTerminalShowsWhatFits) {
  const ResizeCase& c = GetParam();
  auto terminal = std::make_unique<HeadlessTerminal>(6, 12);
  HeadlessTerminal* headless = terminal.get();
  Console console(std::move(terminal));
  console.SayAt(0, 0, "top");
  console.SayAt(2, 6, "abcdef");
  console.SetPos(c.cursor_row, c.cursor_col);
  const std::string before = console.Dump();
  headless->SetSize(c.rows, c.cols);
  // The new size takes effect only through this resize key. InKey handles it and reads on until it
  // gets 'q'.
  headless->PushKey(Key::Of(Key::Kind::kResize));
  headless->PushKeys({"q"});
  EXPECT_EQ(console.InKey().ch, 'q');
  // The model grows to the larger of the old and new sizes in each direction and never shrinks.
  EXPECT_EQ(console.screen().rows(), std::max(6, c.rows));
  EXPECT_EQ(console.screen().cols(), std::max(12, c.cols));
  // Each added row adds one "\n" to the dump, with no other change.
  EXPECT_EQ(console.Dump(), before + std::string(std::max(c.rows - 6, 0), '\n'));
  EXPECT_EQ(console.row(), c.cursor_row);
  EXPECT_EQ(console.col(), c.cursor_col);
  EXPECT_EQ(headless->last_dump(), c.shown);
  EXPECT_EQ(headless->cursor_row(), c.shown_row);
  EXPECT_EQ(headless->cursor_col(), c.shown_col);
}

// A smaller terminal shows a window that just reaches the cursor. With 3 rows and the cursor on
// row 4, it shows rows 2 to 4, with the cursor on shown row 2. With 5 columns and the cursor at
// column 9, it shows columns 5 to 9, so "abcdef" appears as " abcd" and the cursor is at shown
// column 4.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeTest,
    ::testing::Values(
        ResizeCase{"Larger", 8, 14, 3, 0, "top\n\n      abcdef\n\n\n\n\n", 3, 0},
        ResizeCase{"Narrower", 6, 8, 3, 0, "top\n\n      ab\n\n\n", 3, 0},
        ResizeCase{"FewerRowsBelowTheCursor", 4, 12, 3, 0, "top\n\n      abcdef\n", 3, 0},
        ResizeCase{"FewerRowsThanTheCursorNeeds", 3, 12, 4, 0, "      abcdef\n\n", 2, 0},
        ResizeCase{"NarrowerThanTheCursorNeeds", 6, 5, 3, 9, "\n\n abcd\n\n\n", 3, 4},
        ResizeCase{"SmallerBothWays", 3, 5, 3, 11, "\nbcdef\n", 2, 4}),
    [](const ::testing::TestParamInfo<ResizeCase>& p) { return std::string(p.param.name); });

// Row r of a screen laid out for 80 x 25: 80 characters, as the banner's
// widest lines.
std::string FullRow(int r) {
  // The row number is padded to two digits, so "row 05 " plus 69 letters plus " end" comes to 80
  // characters.
  std::string number = std::to_string(r);
  if (number.size() < 2) number = "0" + number;
  return "row " + number + " " + std::string(69, static_cast<char>('a' + r)) + " end";
}

// Shrunk to the smallest size the run starts in and grown back: the
// terminal shows the whole screen again, also what was written while it
// was small.
TEST(ShrinkAndGrowBack, TheWholeScreenShowsAgain) {
  auto terminal = std::make_unique<FilmingTerminal>();
  FilmingTerminal* film = terminal.get();
  Console console(std::move(terminal));
  console.Clear();
  for (int r = 0; r < 24; ++r) console.SayAt(r, 0, FullRow(r));
  console.SayAt(24, 0, "Press any key to continue ... ");
  const std::string whole = console.Dump();

  // The cursor stands at row 24, column 30, after the prompt. A 10 by 40 terminal therefore shows
  // rows 15 to 24 from column 0, and the prompt's trailing blank is trimmed.
  film->PushResize(10, 40);
  film->PushKeys({"a"});
  console.InKey();
  // The rows that hold the cursor, cut at 40 columns.
  std::string shown;
  for (int r = 15; r < 24; ++r) shown += FullRow(r).substr(0, 40) + "\n";
  EXPECT_EQ(film->last_dump(), shown + "Press any key to continue ...");
  EXPECT_EQ(console.Dump(), whole);

  // Written while the terminal is small: kept whole, shown whole later.
  console.SayAt(11, 10, " Retry? (Y/N) " + std::string(40, '#'));
  film->PushResize(25, 80);
  film->PushKeys({"b"});
  console.InKey();
  std::string expected = whole;
  const std::string old_row = FullRow(11);
  // The expected row is the old row's first 10 characters, then the written text, then the old row
  // from column 64 on.
  expected.replace(expected.find(old_row), old_row.size(),
                   old_row.substr(0, 10) + " Retry? (Y/N) " + std::string(40, '#') + old_row.substr(64));
  EXPECT_EQ(console.Dump(), expected);
  EXPECT_EQ(film->last_dump(), expected);
  // At full size the window starts at 0,0, so the cursor shows where the model has it, right after
  // the text.
  EXPECT_EQ(film->cursor_row(), 11);
  EXPECT_EQ(film->cursor_col(), 64);
}

// A kInputEnded key makes Wait throw RunStopped carrying exit code 1, instead of returning a key.
TEST(EndOfInput, StopsTheRunWithExitCode1) {
  auto terminal = std::make_unique<HeadlessTerminal>();
  terminal->PushKey(Key::Of(Key::Kind::kInputEnded));
  Console console(std::move(terminal));
  try {
    console.Wait();
    FAIL() << "the wait went on after the input ended";
  } catch (const RunStopped& stop) {
    EXPECT_EQ(stop.exit_code(), 1);
    EXPECT_STREQ(stop.what(), "the keyboard input ended (end of file or hang-up); the run stopped");
  }
}

// Each change is shown at once: the show count rises and the terminal's last dump equals the
// model. The cursor shows at column 2 + 2 = 4.
TEST_F(ConsoleTest, TerminalShowsEveryChange) {
  Make(4, 10);
  int before = headless_->shows();
  console_->SayAt(1, 2, "hi");
  EXPECT_GT(headless_->shows(), before);
  EXPECT_EQ(headless_->last_dump(), console_->Dump());
  EXPECT_EQ(headless_->cursor_row(), 1);
  EXPECT_EQ(headless_->cursor_col(), 4);
}

}  // namespace
}  // namespace platform
