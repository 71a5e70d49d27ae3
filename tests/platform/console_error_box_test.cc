// The run-time error box on the headless console.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/error_box.h"
#include "platform/test_seams.h"
#include "filming_terminal.h"

namespace platform {
namespace {

RuntimeError SampleError() {
  return {"DBF", 306, "no such field", "REPLACE", "TARNWICK: matching"};
}

class ErrorBoxTest : public ::testing::Test {
 protected:
  ErrorBoxTest() {
    auto terminal = std::make_unique<FilmingTerminal>();
    film_ = terminal.get();
    console_ = std::make_unique<Console>(std::move(terminal));
    console_->SayAt(3, 0, "text under the box");
    console_->SayAt(12, 30, "middle of the screen");
    under_ = console_->Dump();
  }
  ErrorChoice Answer(const std::vector<std::string>& keys) {
    film_->PushKeys(keys);
    film_->frames.clear();
    return console_->ShowErrorBox(SampleError());
  }

  FilmingTerminal* film_;
  std::unique_ptr<Console> console_;
  std::string under_;
};

TEST_F(ErrorBoxTest, NamesTheErrorAndOffersTheChoices) {
  EXPECT_EQ(Answer({"Return"}), ErrorChoice::kAbort);
  const std::string& box = film_->frames.front();
  for (const char* text : {"DBF/306", "no such field", "REPLACE", "TARNWICK: matching", " Abort ",
                           " Ignore ", " Callstack ", " Debug ", " Print ", " Errormessage "}) {
    EXPECT_NE(box.find(text), std::string::npos) << text;
  }
  EXPECT_NE(box.find("text under the box"), std::string::npos);
}

// Keys typed at the box, and the choice they end with. Every key must be
// used: a box that ended early or late leaves keys or runs out of them.
TEST_F(ErrorBoxTest, KeysLeadToTheirChoice) {
  struct Case {
    const char* about;
    std::vector<std::string> keys;
    ErrorChoice choice;
    bool confirmation_shown;
  };
  const Case cases[] = {
      {"Enter chooses the selected Abort", {"Return"}, ErrorChoice::kAbort, false},
      {"Ignore asks for a confirmation", {"Right", "Return", "y"}, ErrorChoice::kIgnore, true},
      {"Esc asks too; N goes back to the box, then Ignore by its letter",
       {"Escape", "N", "i", "Return", "Y"}, ErrorChoice::kIgnore, true},
      {"Esc, n, then Abort from Home", {"Escape", "n", "Home", "Return"}, ErrorChoice::kAbort, true},
      {"the confirmation passes over other keys", {"Escape", "q", "Return", "Y"}, ErrorChoice::kIgnore, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.about);
    EXPECT_EQ(Answer(c.keys), c.choice);
    EXPECT_EQ(film_->AnyFrameHas("(Y/N)"), c.confirmation_shown);
    EXPECT_EQ(film_->pending_keys(), 0u);
    EXPECT_EQ(console_->Dump(), under_);
  }
}

TEST_F(ErrorBoxTest, MoreChoicesShowMoreAndReturnToTheBox) {
  struct Case {
    std::vector<std::string> keys;  // select and choose; then any key closes
    std::string shown;
  };
  const Case cases[] = {
      {{"c", "Return"}, "Called from: TARNWICK: matching"},
      {{"d", "Return"}, "No debugger"},
      {{"p", "Return"}, "No printer"},
      {{"e", "Return"}, "Error DBF/306  no such field"},
      {{"Tab", "Tab", "Tab", "Tab", "Return"}, "No printer"},
      {{"End", "Left", "Return"}, "No printer"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> keys = c.keys;
    keys.push_back("x");  // closes the second box
    keys.push_back("a");
    keys.push_back("Return");
    EXPECT_EQ(Answer(keys), ErrorChoice::kAbort) << c.shown;
    EXPECT_TRUE(film_->AnyFrameHas(c.shown)) << c.shown;
    EXPECT_EQ(film_->pending_keys(), 0u) << c.shown;
  }
}

TEST_F(ErrorBoxTest, ScreenUnderTheBoxIsPutBack) {
  console_->SetPos(3, 18);
  Answer({"Escape", "y"});
  EXPECT_EQ(console_->Dump(), under_);
  EXPECT_EQ(film_->last_dump(), under_);
  EXPECT_EQ(console_->row(), 3);
  EXPECT_EQ(console_->col(), 18);
  EXPECT_TRUE(film_->last_spans().empty());
}

TEST_F(ErrorBoxTest, SmallConsoleStillShowsTheChoices) {
  auto terminal = std::make_unique<HeadlessTerminal>(10, 40);
  terminal->PushKeys({"Escape", "Y"});
  HeadlessTerminal* headless = terminal.get();
  Console console(std::move(terminal));
  EXPECT_EQ(console.ShowErrorBox(SampleError()), ErrorChoice::kIgnore);
  EXPECT_EQ(headless->pending_keys(), 0u);
  EXPECT_EQ(console.Dump(), std::string(9, '\n'));
}

// Every choice of the box, and the confirmation, on a screen of the size
// given: the box's rows of a frame, the choices inside, nothing cut.
void ExpectWholeBox(const std::string& frame, int rows, int cols, const std::string& where) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = frame.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(frame.substr(start, end - start));
  }
  lines.push_back(frame.substr(start));
  EXPECT_EQ(static_cast<int>(lines.size()), rows) << where;
  int top = -1, bottom = -1;
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    EXPECT_LE(static_cast<int>(lines[r].size()), cols) << where;
    if (lines[r].find("+- Error ") != std::string::npos) top = r;
    if (top >= 0 && r > top && bottom < 0 && lines[r].find("+--") != std::string::npos) bottom = r;
  }
  ASSERT_GE(top, 0) << where << "\n" << frame;
  ASSERT_GT(bottom, top) << where << "\n" << frame;
  std::string inside;
  for (int r = top + 1; r < bottom; ++r) inside += lines[r] + "\n";
  for (const char* text : {"DBF/306", " Abort ", " Ignore ", " Callstack ", " Debug ", " Print ",
                           " Errormessage "}) {
    EXPECT_NE(inside.find(text), std::string::npos) << where << ": " << text << "\n" << frame;
  }
}

struct BoxSize {
  int rows, cols;
  bool one_row_of_choices;
};

class BoxSizeTest : public ::testing::TestWithParam<BoxSize> {};

TEST_P(BoxSizeTest, BoxAndConfirmationAreWhole) {
  const BoxSize& size = GetParam();
  auto terminal = std::make_unique<FilmingTerminal>();
  terminal->SetSize(size.rows, size.cols);
  FilmingTerminal* film = terminal.get();
  Console console(std::move(terminal));
  film->PushKeys({"i", "Return", "n", "a", "Return"});
  EXPECT_EQ(console.ShowErrorBox(SampleError()), ErrorChoice::kAbort);
  ExpectWholeBox(film->frames.front(), size.rows, size.cols, "box");
  EXPECT_EQ(film->frames.front().find(" Abort  Ignore  Callstack  Debug  Print  Errormessage ") !=
                std::string::npos,
            size.one_row_of_choices);
  EXPECT_TRUE(film->AnyFrameHas("Ignore the error and go on? (Y/N)"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoxSizeTest,
                         ::testing::Values(BoxSize{25, 80, true}, BoxSize{10, 40, false},
                                           BoxSize{10, 55, false}, BoxSize{10, 56, true}),
                         [](const ::testing::TestParamInfo<BoxSize>& p) {
                           return std::to_string(p.param.rows) + "x" + std::to_string(p.param.cols);
                         });

TEST(BoxResize, DrawnAgainForTheNewSize) {
  auto terminal = std::make_unique<FilmingTerminal>();
  FilmingTerminal* film = terminal.get();
  Console console(std::move(terminal));
  console.SayAt(2, 0, "text under the box");
  console.SayAt(20, 0, "lower text");
  console.SetPos(2, 18);
  const std::string under = console.Dump();
  film->PushResize(10, 40);
  film->PushKeys({"Return"});
  EXPECT_EQ(console.ShowErrorBox(SampleError()), ErrorChoice::kAbort);
  ExpectWholeBox(film->frames[film->frames.size() - 2], 10, 40, "after the resize");
  // The box is gone; the terminal shows what fits of the screen under it,
  // which keeps all it held and shows it once the terminal grows back.
  EXPECT_EQ(film->last_dump(), "\n\ntext under the box\n\n\n\n\n\n\n");
  EXPECT_EQ(console.Dump(), under);
  film->PushResize(25, 80);
  film->PushKeys({"x"});
  console.InKey();
  EXPECT_EQ(film->last_dump(), under);
}

// The box, the confirmation and a message box, each with the terminal
// shrunk and grown back while it is open: drawn again whole at 80 x 25, as
// before the shrink, and the screen under them comes back whole.
TEST(BoxResize, ShrunkAndGrownBackDrawsTheSameBox) {
  struct Case {
    const char* about;
    std::vector<std::string> before;  // keys that open what is resized
    std::vector<std::string> after;   // keys that end with Abort
    const char* shown;                // on the frame before the shrink
    size_t redraw_frames;             // frames that one redraw shows
  };
  const Case cases[] = {
      {"the box", {}, {"Return"}, " Abort  Ignore ", 1},
      {"the confirmation", {"i", "Return"}, {"n", "a", "Return"}, "(Y/N)", 2},
      {"the message", {"e", "Return"}, {"x", "a", "Return"}, "Press any key", 2},
  };
  auto rows_of = [](const std::string& frame) { return std::count(frame.begin(), frame.end(), '\n') + 1; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.about);
    auto terminal = std::make_unique<FilmingTerminal>();
    FilmingTerminal* film = terminal.get();
    Console console(std::move(terminal));
    for (int r = 0; r < 25; r += 3) console.SayAt(r, 0, std::string(80 - r, static_cast<char>('a' + r)));
    console.SetPos(5, 7);
    const std::string under = console.Dump();
    film->frames.clear();
    film->PushKeys(c.before);
    film->PushResize(10, 40);
    film->PushResize(25, 80);
    film->PushKeys(c.after);
    EXPECT_EQ(console.ShowErrorBox(SampleError()), ErrorChoice::kAbort);
    EXPECT_EQ(film->pending_keys(), 0u);
    // The frames: ..., the last before the shrink, those at 10 x 40, those
    // of the redraw at 80 x 25, ...
    const auto& frames = film->frames;
    size_t first_small = 0;
    while (first_small < frames.size() && rows_of(frames[first_small]) != 10) ++first_small;
    size_t grown = first_small;
    while (grown < frames.size() && rows_of(frames[grown]) == 10) ++grown;
    grown += c.redraw_frames - 1;
    ASSERT_GT(first_small, 0u);
    ASSERT_LT(grown, frames.size());
    const std::string& before = frames[first_small - 1];
    EXPECT_NE(before.find(c.shown), std::string::npos) << before;
    EXPECT_EQ(frames[grown], before);
    EXPECT_EQ(console.Dump(), under);
    EXPECT_EQ(film->last_dump(), under);
  }
}

TEST(InstalledConsole, RaiseErrorAsksTheBoxAndIgnoreGoesOn) {
  auto terminal = std::make_unique<HeadlessTerminal>();
  terminal->PushKeys({"i", "Return", "y"});
  HeadlessTerminal* headless = terminal.get();
  Console console(std::move(terminal));
  InstallConsole(&console);
  EXPECT_EQ(InstalledConsole(), &console);
  SetPlace("TARNWICK: test");
  RaiseError({"BASE", 104, "file write error", "FWRITE", ""});
  EXPECT_EQ(headless->pending_keys(), 0u);
  InstallConsole(nullptr);
  SetPlace("TARNWICK");
}

TEST(InstalledConsole, DestroyedConsoleUninstallsItself) {
  {
    Console console(std::make_unique<HeadlessTerminal>());
    InstallConsole(&console);
  }
  EXPECT_EQ(InstalledConsole(), nullptr);
}

struct AbortCase {
  const char* name;
  std::vector<std::string> keys;
};

void PrintTo(const AbortCase& c, std::ostream* out) { *out << c.name; }

class ErrorBoxAbortTest : public ::testing::TestWithParam<AbortCase> {};

// Abort stops the run: RaiseError does not return but unwinds (the process
// entry then restores the terminal and exits with the code). On the way out
// nothing more is asked: a later error shows no box.
TEST_P(ErrorBoxAbortTest, AbortStopsTheRunWithCode2) {
  auto terminal = std::make_unique<HeadlessTerminal>();
  terminal->PushKeys(GetParam().keys);
  HeadlessTerminal* headless = terminal.get();
  Console console(std::move(terminal));
  InstallConsole(&console);
  bool went_on = false;
  try {
    RaiseError({"DBF", 205, "field overflow", "REPLACE", ""});
    went_on = true;
  } catch (const RunStopped& stop) {
    EXPECT_EQ(stop.exit_code(), 2);
    // What the process entry prints after "tarnwick: ".
    EXPECT_STREQ(stop.what(), "stopped at error DBF/205 field overflow (Abort)");
  }
  EXPECT_FALSE(went_on);
  EXPECT_EQ(headless->pending_keys(), 0u);
  const int shows = headless->shows();
  RaiseError({"DBF", 104, "write error: t.dbf", "DBCLOSEAREA", ""});
  EXPECT_EQ(headless->shows(), shows);
  InstallConsole(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ErrorBoxAbortTest,
    ::testing::Values(AbortCase{"EnterOnTheSelectedAbort", {"Return"}},
                      AbortCase{"AfterLookingAtTheMessage", {"Escape", "N", "e", "Return", "x", "a", "Return"}}),
    [](const ::testing::TestParamInfo<AbortCase>& p) { return std::string(p.param.name); });

// The line names the error as the box does; a field name read from a table
// file cannot send control sequences to the terminal through it.
TEST(AbortLine, NamesTheErrorWithoutControlBytes) {
  EXPECT_EQ(AbortLine({"BASE", 104, "write error: lines.dbf", "DBAPPEND", ""}),
            "stopped at error BASE/104 write error: lines.dbf (Abort)");
  EXPECT_EQ(AbortLine({"DBF", 307, "field W\x1b[2J\x7f of t.dbf", "", ""}),
            "stopped at error DBF/307 field W?[2J? of t.dbf (Abort)");
}

}  // namespace
}  // namespace platform
