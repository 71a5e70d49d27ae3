/*
 * Tests the start screens and two whole runs on a headless console. BannerLines renders the banner
 * once on a console large enough that line n sits on row n, and that text is the reference the 80-
 * and 100-column cases are checked against for both wording and placement. Keys are pushed before
 * each call, and each test works in its own ScratchDir, so no file of one test reaches another.
 */
#include <gtest/gtest.h>

#include "program_support.h"
#include "test_support.h"

namespace {

using testing_support::Exists;
using testing_support::HeadlessRun;
using testing_support::ScratchDir;

// The banner's 21 lines as the program writes them: on a console too wide
// to wrap and too tall to scroll, line n stands alone on row n.
std::vector<std::string> BannerLines() {
  HeadlessRun h(30, 200);
  // This key answers the prompt that ends the banner.
  h.keys->PushKeys({"q"});
  ShowBanner(*h.run);
  std::vector<std::string> lines;
  for (int row = 1; row <= 21; ++row) lines.push_back(platform::Trim(h.console->screen().Row(row)));
  return lines;
}

// Where the banner's lines land. On 80 columns lines 15 and 16 fill their
// rows, so each leaves the next row empty and the prompt reaches row 24; on
// 100 columns every line has its own row.
TEST(Banner, LinesAndPromptLandOnTheirRows) {
  struct Case {
    const char* console;
    int cols;
    std::vector<int> line_rows;  // row of line 1, 2, ...
    std::vector<int> empty_rows;
    const char* key;
    std::string prompt;
  };
  std::vector<int> narrow = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21, 22, 23};
  std::vector<int> wide;
  for (int row = 1; row <= 21; ++row) wide.push_back(row);
  // The prompt echoes the key's name, so Return shows as the word "Return". On 100 columns the
  // last line is on row 21, the prompt on 22, and rows 23 and 24 stay empty.
  const Case cases[] = {
      {"80 x 25", 80, narrow, {0, 16, 18}, "Return", "Press any key to continue ... Return"},
      {"100 x 25", 100, wide, {0, 23, 24}, "q", "Press any key to continue ... q"},
  };
  const std::vector<std::string> lines = BannerLines();
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], " This program generates overlays to the map for 2012.");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    ScratchDir dir;
    HeadlessRun h(25, c.cols);
    h.keys->PushKeys({c.key});
    ShowBanner(*h.run);
    const platform::Screen& s = h.console->screen();
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(platform::Trim(s.Row(c.line_rows[i])), lines[i]) << "line " << i + 1;
    }
    for (int row : c.empty_rows) EXPECT_EQ(platform::Trim(s.Row(row)), "") << "row " << row;
    // The cursor staying on the prompt's row, together with no pending keys, shows that the banner
    // read exactly one key.
    const int prompt_row = c.line_rows.back() + 1;
    EXPECT_EQ(platform::Trim(s.Row(prompt_row)), c.prompt);
    EXPECT_EQ(h.console->row(), prompt_row);
    EXPECT_EQ(h.keys->pending_keys(), 0u);
  }
}

TEST(ExportCheck, PresentExportShowsNothing) {
  ScratchDir dir;
  testing_support::WriteFile("scopus.ris", "");
  HeadlessRun h;
  h.console->SayAt(3, 3, "banner");
  EXPECT_TRUE(CheckExport(*h.run));
  EXPECT_EQ(h.console->screen().Row(3).substr(3, 6), "banner");
}

TEST(ExportCheck, RetryUntilRefusal) {
  ScratchDir dir;
  HeadlessRun h;
  h.keys->PushKeys({"y", "Return", "N"});
  EXPECT_FALSE(CheckExport(*h.run));
  const platform::Screen& s = h.console->screen();
  EXPECT_EQ(s.Row(10), std::string(10, ' ') + " There is no file scopus.ris" + std::string(42, ' '));
  EXPECT_EQ(s.Row(11).substr(0, 26), std::string(10, ' ') + " Retry? (Y/N)  N");
  EXPECT_EQ(platform::Trim(s.Row(0)), "");
}

TEST(WholeRun, RefusalWritesNothing) {
  ScratchDir dir;
  HeadlessRun h;
  h.keys->PushKeys({"Return", "n"});
  tarnwick(*h.run);
  EXPECT_FALSE(Exists("temp1.txt"));
  EXPECT_FALSE(Exists("temp.dbf"));
  EXPECT_EQ(h.keys->pending_keys(), 0u);
}

TEST(WholeRun, MissingBaseMapLeavesWorkTables) {
  ScratchDir dir;
  testing_support::WriteFile("scopus.ris", testing_support::RisExport({"Nature"}));
  HeadlessRun h;
  h.keys->PushKeys({"Return", "Return"});
  tarnwick(*h.run);
  for (const char* f : {"temp1.txt", "temp.dbf", "lines.dbf", "journals.dbf", "so.idx"}) EXPECT_TRUE(Exists(f)) << f;
  for (const char* f : {"overlay.dbf", "overlay.txt", "Rao.txt", "temp.txt"}) EXPECT_FALSE(Exists(f)) << f;
}

}  // namespace
