// The one-field read: the effect of each key on a one-character field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/test_seams.h"
#include "filming_terminal.h"
#include "test_support.h"

namespace platform {
namespace {

struct ReadCase {
  std::string start;               // the value when the read begins
  std::vector<std::string> keys;   // keys typed
  std::string result;              // the value after the read
  size_t keys_used;                // keys read before the read ended
};

// "From<start>_<key>_<key>...", e.g. FromBlank_n or Fromy_Del_Return.
std::string Name(const ReadCase& c) {
  std::vector<std::string> parts = {"From" + testing_support::CaseName({c.start})};
  for (const auto& k : c.keys) parts.push_back(k);
  return testing_support::CaseName(parts);
}

void PrintTo(const ReadCase& c, std::ostream* out) { *out << Name(c); }

class ReadFieldTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFieldTest, KeysActAsTheReadsTableSays) {
  const ReadCase& c = GetParam();
  auto terminal = std::make_unique<HeadlessTerminal>(25, 80);
  terminal->PushKeys(c.keys);
  terminal->PushKeys({"Escape", "Escape"});  // a read that does not end fails on these
  HeadlessTerminal* headless = terminal.get();
  Console console(std::move(terminal));
  std::string value = c.start;
  console.ReadField(11, 25, value);
  EXPECT_EQ(value, c.result);
  EXPECT_EQ(c.keys.size() + 2 - headless->pending_keys(), c.keys_used);
  // The answer stays visible in the field.
  EXPECT_EQ(console.screen().At(11, 25), c.result[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadFieldTest,
    ::testing::Values(
        // A character fills the field and ends the read at once.
        ReadCase{" ", {"n"}, "n", 1}, ReadCase{" ", {"N"}, "N", 1}, ReadCase{" ", {"y"}, "y", 1},
        ReadCase{" ", {"7"}, "7", 1}, ReadCase{"y", {"Space"}, " ", 1},
        ReadCase{" ", {"\xE9"}, "\xE9", 1}, ReadCase{"y", {"y"}, "y", 1},
        // Keys that end the read without changing it.
        ReadCase{" ", {"Return"}, " ", 1}, ReadCase{"y", {"Ctrl+Return"}, "y", 1},
        ReadCase{"y", {"PgUp"}, "y", 1}, ReadCase{"y", {"PgDn"}, "y", 1},
        ReadCase{"y", {"Ctrl+W"}, "y", 1}, ReadCase{"y", {"Ctrl+End"}, "y", 1},
        ReadCase{"y", {"Escape"}, "y", 1},
        // Del and Ctrl+Y blank the field; Enter stores the blank, Esc does not.
        ReadCase{"y", {"Del", "Return"}, " ", 2}, ReadCase{"y", {"Ctrl+Y", "Return"}, " ", 2},
        ReadCase{"y", {"Del", "Escape"}, "y", 2},
        // Ctrl+U puts the field back as it was entered.
        ReadCase{"y", {"Del", "Ctrl+U", "Return"}, "y", 3},
        // Leaving and entering again stores the change, so Esc keeps it.
        ReadCase{"y", {"Del", "Up", "Escape"}, " ", 3},
        ReadCase{"y", {"Del", "Down", "Escape"}, " ", 3},
        ReadCase{"y", {"Del", "Tab", "Escape"}, " ", 3},
        ReadCase{"y", {"Del", "Shift+Tab", "Escape"}, " ", 3},
        ReadCase{"y", {"Del", "Left", "Escape"}, " ", 3},
        ReadCase{"y", {"Del", "Right", "Escape"}, " ", 3},
        ReadCase{"y", {"Del", "Ctrl+Home", "Escape"}, " ", 3},
        ReadCase{"y", {"Del", "Up", "Ctrl+U", "Return"}, " ", 4},
        // Keys that do nothing in a one-character field; a character after
        // them still ends the read.
        ReadCase{" ", {"Up", "Down", "Tab", "Left", "Right", "Home", "End", "Ins", "F1", "n"}, "n", 10},
        ReadCase{"y", {"Ctrl+Left", "Ctrl+Right", "Backspace", "Ctrl+Backspace", "Ctrl+T", "Return"},
                 "y", 6},
        ReadCase{"y", {"Alt+F2", "Shift+F1", "Ctrl+Q", "Return"}, "y", 4},
        // Ins switches insert mode; a typed character fills the field the same way.
        ReadCase{"y", {"Ins", "N"}, "N", 2}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return Name(p.param); });

TEST(ReadField, FieldIsDrawnInactiveBeforeActiveDuringAndInactiveAfter) {
  auto terminal = std::make_unique<HeadlessTerminal>(25, 80);
  HeadlessTerminal* headless = terminal.get();
  terminal->PushKeys({"Home"});
  Console console(std::move(terminal));
  console.SayAt(11, 10, " Retry? (Y/N) ");
  std::string value = " ";
  headless->PushKeys({"Y"});
  int shows_before = headless->shows();
  console.ReadField(11, console.col() + 1, value);
  EXPECT_EQ(value, "Y");
  EXPECT_GE(headless->shows() - shows_before, 3);
  ASSERT_EQ(headless->last_spans().size(), 1u);
  const StyledSpan& span = headless->last_spans()[0];
  EXPECT_EQ(span.row, 11);
  EXPECT_EQ(span.col, 25);
  EXPECT_EQ(span.len, 1);
  EXPECT_EQ(span.style, CellStyle::kInactiveField);
  EXPECT_EQ(console.screen().Row(11).substr(10, 16), " Retry? (Y/N)  Y");
}

// A terminal that records the style of the field each time the screen is shown.
class RecordingTerminal : public HeadlessTerminal {
 public:
  void Show(const Screen& screen, const std::vector<StyledSpan>& spans) override {
    HeadlessTerminal::Show(screen, spans);
    styles.push_back(spans.empty() ? CellStyle::kNormal : spans.back().style);
    cursors.push_back(screen.col());
  }
  std::vector<CellStyle> styles;
  std::vector<int> cursors;
};

TEST(ReadField, ActiveWhileReadingWithTheCursorOnTheField) {
  auto terminal = std::make_unique<RecordingTerminal>();
  RecordingTerminal* recording = terminal.get();
  terminal->PushKeys({"F1", "Return"});
  Console console(std::move(terminal));
  std::string value = "y";
  console.ReadField(11, 25, value);
  ASSERT_GE(recording->styles.size(), 3u);
  EXPECT_EQ(recording->styles.front(), CellStyle::kInactiveField);
  EXPECT_EQ(recording->styles[1], CellStyle::kActiveField);
  EXPECT_EQ(recording->styles[recording->styles.size() - 2], CellStyle::kActiveField);
  EXPECT_EQ(recording->styles.back(), CellStyle::kInactiveField);
  EXPECT_EQ(recording->cursors[1], 25);
}

TEST(ReadField, RepeatedReadsShowTheLastAnswerAndKeepOneSpan) {
  auto terminal = std::make_unique<HeadlessTerminal>();
  HeadlessTerminal* headless = terminal.get();
  terminal->PushKeys({"y", "Return", "N"});
  Console console(std::move(terminal));
  std::string value = " ";
  for (int pass = 0; pass < 3; ++pass) {
    console.SayAt(10, 10, " There is no file scopus.ris");
    console.SayAt(11, 10, " Retry? (Y/N) ");
    console.ReadField(11, console.col() + 1, value);
    EXPECT_EQ(console.screen().At(11, 25), value[0]);
  }
  EXPECT_EQ(value, "N");
  EXPECT_EQ(headless->last_spans().size(), 1u);
  EXPECT_EQ(console.screen().At(11, 24), ' ');
}

TEST(ReadField, WiderFieldEndsWhenFull) {
  auto terminal = std::make_unique<HeadlessTerminal>();
  terminal->PushKeys({"a", "b", "c"});
  Console console(std::move(terminal));
  std::string value = "xyz";
  console.ReadField(2, 5, value);
  EXPECT_EQ(value, "abc");
  EXPECT_EQ(console.screen().Row(2).substr(5, 3), "abc");
}

// The terminal made smaller than the screen during the read: it shows the
// rows and columns around the field, the field styled where it stands there.
TEST(ReadField, SmallerTerminalShowsTheFieldWhereItStands) {
  auto terminal = std::make_unique<FilmingTerminal>();
  FilmingTerminal* film = terminal.get();
  Console console(std::move(terminal));
  console.SayAt(10, 10, " There is no file scopus.ris");
  console.SayAt(11, 10, " Retry? (Y/N) ");
  film->PushResize(10, 20);
  film->PushKeys({"y"});
  std::string value = " ";
  console.ReadField(11, console.col() + 1, value);
  EXPECT_EQ(value, "y");
  // Rows 2 to 11 and columns 6 to 25 of the screen.
  EXPECT_EQ(film->last_dump(), "\n\n\n\n\n\n\n\n     There is no fil\n     Retry? (Y/N)  y");
  ASSERT_EQ(film->last_spans().size(), 1u);
  const StyledSpan& span = film->last_spans()[0];
  EXPECT_EQ(span.row, 9);
  EXPECT_EQ(span.col, 19);
  EXPECT_EQ(span.len, 1);
  EXPECT_EQ(span.style, CellStyle::kInactiveField);
  EXPECT_EQ(film->cursor_row(), 9);
  EXPECT_EQ(film->cursor_col(), 19);
  EXPECT_EQ(console.screen().Row(11).substr(10, 16), " Retry? (Y/N)  y");
}

}  // namespace
}  // namespace platform
