// The console's lines and positioned text on the headless terminal.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"

namespace platform {
namespace {

std::vector<std::string> Rows(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void Make(int rows, int cols) {
    auto terminal = std::make_unique<HeadlessTerminal>(rows, cols);
    headless_ = terminal.get();
    console_ = std::make_unique<Console>(std::move(terminal));
  }
  std::string Row(int r) const { return console_->screen().Row(r); }

  HeadlessTerminal* headless_ = nullptr;
  std::unique_ptr<Console> console_;
};

TEST_F(ConsoleTest, LineWrapsAtTheRightEdge) {
  Make(5, 10);
  console_->QOut("abcdefghijKLM");
  EXPECT_EQ(console_->Dump(), "\nabcdefghij\nKLM\n\n");
  EXPECT_EQ(console_->row(), 2);
  EXPECT_EQ(console_->col(), 3);
}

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

TEST_F(ConsoleTest, EmptyLineOnlyMovesAndTextKeepsItsBlanks) {
  Make(5, 20);
  console_->QOut("");
  console_->QOut("  two  ");
  EXPECT_EQ(Row(1), std::string(20, ' '));
  EXPECT_EQ(Row(2), "  two               ");
  EXPECT_EQ(console_->col(), 7);
}

TEST_F(ConsoleTest, LinesScrollAtTheLastRow) {
  Make(3, 10);
  for (const char* text : {"one", "two", "three", "four"}) console_->QOut(text);
  EXPECT_EQ(console_->Dump(), "two\nthree\nfour");
  EXPECT_EQ(console_->row(), 2);
}

TEST_F(ConsoleTest, TextThatFillsTheLastRowScrollsOnce) {
  Make(3, 4);
  console_->SayAt(2, 0, "abcd");
  EXPECT_EQ(console_->Dump(), "\nabcd\n");
  EXPECT_EQ(console_->row(), 2);
  EXPECT_EQ(console_->col(), 0);
}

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
  int rows, cols;     // the terminal's new size
  int cursor_row;     // where the last text was written
  std::string dump;   // the screen after the resize
  int row, col;       // the cursor after it
};

class ResizeTest : public ::testing::TestWithParam<ResizeCase> {};

// The terminal changes its size during a wait: the screen takes the new
// size, keeping what fits, and the cursor's row stays on it.
TEST_P(ResizeTest, ScreenTakesTheTerminalsNewSize) {
  const ResizeCase& c = GetParam();
  auto terminal = std::make_unique<HeadlessTerminal>(6, 12);
  HeadlessTerminal* headless = terminal.get();
  Console console(std::move(terminal));
  console.SayAt(0, 0, "top");
  console.SayAt(c.cursor_row, 6, "abcdef");
  headless->SetSize(c.rows, c.cols);
  headless->PushKey(Key::Of(Key::Kind::kResize));
  headless->PushKeys({"q"});
  EXPECT_EQ(console.InKey().ch, 'q');
  EXPECT_EQ(console.screen().rows(), c.rows);
  EXPECT_EQ(console.screen().cols(), c.cols);
  EXPECT_EQ(console.Dump(), c.dump);
  EXPECT_EQ(headless->last_dump(), c.dump);
  EXPECT_EQ(console.row(), c.row);
  EXPECT_EQ(console.col(), c.col);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeTest,
    ::testing::Values(
        ResizeCase{"Larger", 8, 14, 2, "top\n\n      abcdef\n\n\n\n\n", 3, 0},
        ResizeCase{"NarrowerCutsTheRows", 6, 8, 2, "top\n\n      ab\n\n\n", 3, 0},
        ResizeCase{"FewerRowsBelowTheCursor", 4, 12, 2, "top\n\n      abcdef\n", 3, 0},
        ResizeCase{"FewerRowsThanTheCursorNeeds", 3, 12, 4, "\n      abcdef\n", 2, 0}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

TEST(EndOfInput, EndsTheRunWithExitCode1) {
  EXPECT_EXIT(
      {
        auto terminal = std::make_unique<HeadlessTerminal>();
        terminal->PushKey(Key::Of(Key::Kind::kInputEnded));
        Console console(std::move(terminal));
        console.Wait();
      },
      ::testing::ExitedWithCode(1), "tarnwick: the keyboard input ended");
}

TEST_F(ConsoleTest, TerminalShowsEveryChange) {
  Make(4, 10);
  int before = headless_->shows();
  console_->SayAt(1, 2, "hi");
  EXPECT_GT(headless_->shows(), before);
  EXPECT_EQ(headless_->last_dump(), console_->Dump());
  EXPECT_EQ(headless_->cursor_row(), 1);
  EXPECT_EQ(headless_->cursor_col(), 4);
}

// A banner of 21 lines whose widths follow the program's banner: lines 15
// and 16 are 80 characters wide.
std::vector<std::string> BannerLines() {
  const int widths[] = {54, 1, 67, 66, 20, 1, 67, 60, 72, 70, 63, 65, 21, 0, 80, 80, 45, 42, 0, 32, 0};
  std::vector<std::string> lines;
  int n = 0;
  for (int width : widths) {
    ++n;
    std::string line(width, ' ');
    std::string tag = "L" + std::to_string(n);
    if (width > static_cast<int>(tag.size()) + 1) line.replace(1, tag.size(), tag);
    if (width > 2) line[width - 2] = '|';
    lines.push_back(line);
  }
  return lines;
}

struct BannerCase {
  int rows, cols;
  std::vector<int> empty_rows;   // rows left blank by the layout
  int prompt_row;
  int line_16_row;
};

class BannerLayoutTest : public ::testing::TestWithParam<BannerCase> {};

TEST_P(BannerLayoutTest, LinesAndPromptLandOnTheirRows) {
  const BannerCase& c = GetParam();
  auto terminal = std::make_unique<HeadlessTerminal>(c.rows, c.cols);
  terminal->PushKeys({"Return"});
  HeadlessTerminal* headless = terminal.get();
  Console console(std::move(terminal));
  console.Clear();
  console.QQOut("");
  for (const auto& line : BannerLines()) console.QOut(line);
  Key key = console.Wait();
  EXPECT_EQ(key.kind, Key::Kind::kEnter);

  for (int r : c.empty_rows) EXPECT_EQ(console.screen().Row(r), std::string(c.cols, ' ')) << "row " << r;
  EXPECT_EQ(console.screen().Row(1).substr(0, 4), " L1 ");
  EXPECT_EQ(console.screen().Row(c.line_16_row).substr(0, 5), " L16 ");
  EXPECT_EQ(Rows(headless->last_dump())[c.prompt_row], "Press any key to continue ... Return");
  EXPECT_EQ(console.row(), c.prompt_row);
}

INSTANTIATE_TEST_SUITE_P(Consoles, BannerLayoutTest,
                         ::testing::Values(BannerCase{25, 80, {0, 14, 16, 18, 21, 23}, 24, 17},
                                           BannerCase{25, 100, {0, 14, 19, 21, 23, 24}, 22, 16}));

TEST(BannerLayout, WideConsoleGivesEveryLineItsRow) {
  auto terminal = std::make_unique<HeadlessTerminal>(25, 100);
  terminal->PushKeys({"q"});
  Console console(std::move(terminal));
  console.Clear();
  auto lines = BannerLines();
  for (const auto& line : lines) console.QOut(line);
  console.Wait();
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(console.screen().Row(i + 1).substr(0, lines[i].size()), lines[i]) << "line " << i + 1;
  }
  EXPECT_EQ(console.screen().Row(22).substr(0, 31), "Press any key to continue ... q");
}

}  // namespace
}  // namespace platform
