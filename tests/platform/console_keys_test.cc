// Key names as the wait echoes them, and the wait itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/test_seams.h"
#include "test_support.h"

namespace platform {
namespace {

// Each case pairs a key with the name KeyName gives it. The loop also requires KeyFromName to turn
// that name back into a key of the same kind whose name is unchanged. This lets a scripted key
// list use exactly the names the wait echoes.
TEST(KeyName, NamesTheKeysTheWaitEchoes) {
  struct Case {
    Key key;
    std::string name;
  };
  // Printable characters are named by themselves, except the blank, which is named "Space". A
  // modifier is written before its key and joined with "+", as in "Ctrl+F3".
  const Case cases[] = {
      {Key::Char('q'), "q"},
      {Key::Char('Q'), "Q"},
      {Key::Char('7'), "7"},
      {Key::Char(' '), "Space"},
      {Key::Of(Key::Kind::kEnter), "Return"},
      {Key::Of(Key::Kind::kEsc), "Escape"},
      {Key::Function(1), "F1"},
      {Key::Function(12), "F12"},
      {Key::Function(2, Key::Modifier::kShift), "Shift+F2"},
      {Key::Function(3, Key::Modifier::kCtrl), "Ctrl+F3"},
      {Key::Function(10, Key::Modifier::kAlt), "Alt+F10"},
      {Key::Of(Key::Kind::kUp), "Up"},
      {Key::Of(Key::Kind::kPgDn), "PgDn"},
      {Key::Of(Key::Kind::kShiftTab), "Shift+Tab"},
      {Key::Of(Key::Kind::kCtrlHome), "Ctrl+Home"},
      {Key::Of(Key::Kind::kBackspace), "Backspace"},
      {Key::Of(Key::Kind::kDel), "Del"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyName(c.key), c.name);
    // The name reads back as the same key, so scripted keys can use it.
    Key back = KeyFromName(c.name);
    // The kind alone cannot tell F1 from F12 or 'q' from 'Q'. The name check on the next line
    // catches any difference in the detail.
    EXPECT_EQ(back.kind, c.key.kind) << c.name;
    EXPECT_EQ(KeyName(back), c.name);
  }
}

// A character above 127 (0xE9 here) is named by its single raw byte, with no escape or multi-byte
// form.
TEST(KeyName, EightBitCharacterIsItself) {
  EXPECT_EQ(KeyName(Key::Char(0xE9)), std::string(1, '\xE9'));
}

// These names fall outside the known set: function numbers 0 and 13, an unknown modifier, a
// modifier on a plain character, and trailing text. Each gives kind kOther, and KeyName returns
// the original text for it, so an unknown name still echoes as written.
TEST(KeyFromName, UnknownNamesStayOther) {
  for (const char* name : {"F0", "F13", "Hyper+F1", "Ctrl+Q", "F1x"}) {
    Key key = KeyFromName(name);
    EXPECT_EQ(key.kind, Key::Kind::kOther) << name;
    EXPECT_EQ(KeyName(key), name);
  }
}

// One wait scenario holds the scripted key names, the text expected right after the prompt, the
// kind of key that ends the wait, and how many scripted keys must remain unread.
struct WaitCase {
  std::vector<std::string> keys;
  std::string echo;          // what follows the prompt
  Key::Kind ended_by;
  size_t keys_left;
};

// The keys joined by "_", e.g. F1_Return.
std::string Name(const WaitCase& c) { return testing_support::CaseName(c.keys); }

// With PrintTo, gtest shows a failing case by its key names rather than its raw bytes.
void PrintTo(const WaitCase& c, std::ostream* out) { *out << Name(c); }

class WaitTest : public ::testing::TestWithParam<WaitCase> {};

// The extra "x" must stay queued, and keys_left is 1 in every case, so the wait reads exactly the
// case's keys. Function keys are echoed but do not end the wait. For {"F1", "Return"}, the echo is
// "F1Return" with no separator, and Return ends it.
TEST_P(WaitTest, EchoesKeyNamesAfterThePrompt) {
  const WaitCase& c = GetParam();
  auto terminal = std::make_unique<HeadlessTerminal>(5, 80);
  terminal->PushKeys(c.keys);
  terminal->PushKeys({"x"});  // must stay unread unless the case uses it
  HeadlessTerminal* headless = terminal.get();
  Console console(std::move(terminal));
  console.SayAt(1, 0, "above");
  Key key = console.Wait();
  EXPECT_EQ(key.kind, c.ended_by);
  // The prompt is 30 characters long. It lands on row 2 because SayAt left the cursor on row 1 and
  // the wait starts a new line.
  EXPECT_EQ(console.screen().Row(2).substr(0, 30 + c.echo.size()),
            "Press any key to continue ... " + c.echo);
  // The wait writes below the existing text and leaves row 1 as it was.
  EXPECT_EQ(console.screen().Row(1).substr(0, 5), "above");
  EXPECT_EQ(headless->pending_keys(), c.keys_left);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WaitTest,
    ::testing::Values(WaitCase{{"Return"}, "Return", Key::Kind::kEnter, 1},
                      WaitCase{{"q"}, "q", Key::Kind::kChar, 1},
                      WaitCase{{"Space"}, "Space", Key::Kind::kChar, 1},
                      WaitCase{{"Escape"}, "Escape", Key::Kind::kEsc, 1},
                      WaitCase{{"Up"}, "Up", Key::Kind::kUp, 1},
                      WaitCase{{"F1", "Return"}, "F1Return", Key::Kind::kEnter, 1},
                      WaitCase{{"F2", "Shift+F3", "Ctrl+F4", "Alt+F5", "q"},
                               "F2Shift+F3Ctrl+F4Alt+F5q", Key::Kind::kChar, 1}),
    [](const ::testing::TestParamInfo<WaitCase>& p) { return Name(p.param); });

// The 4-row dump is "", "     text", the prompt line with its echo, and an empty last row. Each
// row is trimmed of trailing blanks.
TEST(Wait, StartsOnANewLine) {
  auto terminal = std::make_unique<HeadlessTerminal>(4, 40);
  terminal->PushKeys({"Return"});
  Console console(std::move(terminal));
  console.SayAt(1, 5, "text");
  console.Wait();
  EXPECT_EQ(console.Dump(), "\n     text\nPress any key to continue ... Return\n");
}

// InKey reads one key with no prompt and no echo, so all four rows stay empty.
TEST(InKey, ReturnsTheKeyAndShowsNothing) {
  auto terminal = std::make_unique<HeadlessTerminal>(4, 40);
  terminal->PushKeys({"F1"});
  Console console(std::move(terminal));
  Key key = console.InKey();
  EXPECT_EQ(key.kind, Key::Kind::kFunction);
  EXPECT_EQ(console.Dump(), "\n\n\n");
}

// A default HeadlessTerminal has no scripted keys, so ReadKey throws runtime_error rather than
// blocking.
TEST(HeadlessTerminal, ReadingPastTheScriptThrows) {
  HeadlessTerminal terminal;
  EXPECT_THROW(terminal.ReadKey(), std::runtime_error);
}

}  // namespace
}  // namespace platform
