#include <gtest/gtest.h>

#include "program_support.h"
#include "test_support.h"

namespace {

using testing_support::Exists;
using testing_support::HeadlessRun;
using testing_support::ScratchDir;

TEST(Banner, LayoutAt80x25) {
  ScratchDir dir;
  HeadlessRun h;
  h.keys->PushKeys({"Return"});
  ShowBanner(*h.run);
  const platform::Screen& s = h.console->screen();
  for (int empty : {0, 16, 18}) EXPECT_EQ(platform::Trim(s.Row(empty)), "") << empty;
  EXPECT_EQ(s.Row(1).substr(0, 54), " This program generates overlays to the map for 2012. ");
  EXPECT_EQ(s.Row(24).substr(0, 36), "Press any key to continue ... Return");
}

TEST(Banner, WiderConsoleGivesEveryLineItsRow) {
  ScratchDir dir;
  HeadlessRun h(25, 100);
  h.keys->PushKeys({"q"});
  ShowBanner(*h.run);
  const platform::Screen& s = h.console->screen();
  EXPECT_EQ(s.Row(21).substr(0, 32), std::string(32, ' '));
  EXPECT_EQ(s.Row(20).substr(0, 32), "@tarnwick developers - Dec. 2026");
  EXPECT_EQ(s.Row(22).substr(0, 31), "Press any key to continue ... q");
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
