/*
 * Drives the export through conversion, title reading and counting, then reads the journals table
 * in work area 1 by record number to check which titles remain and the count in `number` each one
 * carries. The cases show that the title is the text after a JF tag found anywhere in a line, and
 * that T2 tags are used only when no line holds JF. A title beyond 210 characters raises a field
 * overflow and is cut. Only neighbouring equal titles, compared with letter case, join one count.
 */
#include <gtest/gtest.h>

#include "program_support.h"
#include "test_support.h"

namespace {

using testing_support::HeadlessRun;
using testing_support::ReadFile;
using testing_support::RisExport;
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;
using testing_support::WriteFile;

// Titles and counts of `journals` in record order, after steps 3 to 5.
std::vector<std::pair<std::string, std::string>> CountedJournals(const std::string& export_bytes,
                                                                  HeadlessRun& h) {
  WriteFile("scopus.ris", export_bytes);
  ConvertExport(*h.run);
  ReadJournalTitles(*h.run);
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // value; a failed count still yields the table as it stands.
  EXPECT_TRUE(CountJournals(*h.run));
  platform::WorkArea& journals = h.areas.Area(1);
  std::vector<std::pair<std::string, std::string>> out;
  // Visits record numbers 1 to RecCount in turn, so the result lists the records left after
  // counting in record order, not index order.
  for (journals.GoTo(1); journals.RecNo() <= journals.RecCount(); journals.GoTo(journals.RecNo() + 1)) {
    out.emplace_back(platform::Trim(journals.Get("so").text), platform::Trim(journals.Get("number").text));
  }
  return out;
}

using Counted = std::vector<std::pair<std::string, std::string>>;

TEST(JournalCounting, CountsRunsOfEqualTitles) {
  struct Case {
    const char* about;
    std::string export_bytes;
    Counted expected;
  };
  const std::string a(110, 'A');
  // b differs from a only at character 101, so the order A B A leaves no equal titles side by side
  // while A A B does; the expected counts show that only such neighbours are joined.
  const std::string b = std::string(100, 'A') + "B";
  const Case cases[] = {
      {"first record of a run keeps the count", RisExport({"Nature", "Science", "Nature", "Nature"}),
       {{"Nature", "3"}, {"Science", "1"}}},
      {"case matters", RisExport({"Nature", "NATURE"}), {{"Nature", "1"}, {"NATURE", "1"}}},
      {"same first 100 characters, order A B A", RisExport({a, b, a}), {{a, "1"}, {b, "1"}, {a, "1"}}},
      {"same first 100 characters, order A A B", RisExport({a, a, b}), {{a, "2"}, {b, "1"}}},
      {"empty titles are counted together", RisExport({"", "", ""}), {{"", "3"}}},
      {"no journal lines", "TY  - JOUR\r\nER  - \r\n", {}},
      {"lower-case and malformed tags do not count",
       "jf  - Nature\nJF - Nature\nJF  -Nature\nJF  - Cell\n", {{"Cell", "1"}}},
      {"two blanks after the hyphen keep the leading blank", RisExport({" Cell"}), {{" Cell", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    ScratchDir dir;
    HeadlessRun h;
    EXPECT_EQ(CountedJournals(c.export_bytes, h), c.expected);
  }
}

TEST(JournalCounting, EndsOnFirstTitleInIndexOrder) {
  ScratchDir dir;
  HeadlessRun h;
  WriteFile("scopus.ris", RisExport({"Science", "Nature"}));
  ConvertExport(*h.run);
  ReadJournalTitles(*h.run);
  ASSERT_TRUE(CountJournals(*h.run));
  EXPECT_EQ(h.areas.selected(), 1);
  EXPECT_EQ(h.areas.Area(1).RecNo(), 2);  // Nature sorts first
  // Counting leaves the title index file on disk.
  EXPECT_TRUE(testing_support::Exists("so.idx"));
}

TEST(JournalTitles, SourceTitleTagWhenNoJournalTag) {
  ScratchDir dir;
  HeadlessRun h;
  std::string bytes = "\xef\xbb\xbfT2  - Nature\n" + RisExport({"Nature", "Cell"}, "T2  - ", "\n");
  EXPECT_EQ(CountedJournals(bytes, h), (Counted{{"Nature", "2"}, {"Cell", "1"}}));
}

TEST(JournalTitles, JournalTagWinsWhenAnyLineHoldsIt) {
  ScratchDir dir;
  HeadlessRun h;
  std::string bytes = RisExport({"Nature"}, "T2  - ") + RisExport({"Cell"}, "JF  - ");
  EXPECT_EQ(CountedJournals(bytes, h), (Counted{{"Cell", "1"}}));
}

TEST(JournalTitles, TitleBehindByteOrderMarkIsKept) {
  ScratchDir dir;
  HeadlessRun h;
  EXPECT_EQ(CountedJournals("\xef\xbb\xbfJF  - Nature\r\nJF  - Nature\r\n", h), (Counted{{"Nature", "2"}}));
}

TEST(JournalTitles, TagInsideALineGivesTextAfterIt) {
  ScratchDir dir;
  HeadlessRun h;
  EXPECT_EQ(CountedJournals("AB  - quoting JF  - Cell here\n", h), (Counted{{"Cell here", "1"}}));
}

TEST(JournalTitles, OverlongTitleRaises205AndIsCut) {
  ScratchDir dir;
  ScriptedErrors errors(platform::ErrorChoice::kIgnore);
  HeadlessRun h;
  // A 211-character title meets a 210-wide title field; after Ignore, the first 210 characters are
  // kept.
  std::string title(211, 'T');
  Counted got = CountedJournals(RisExport({title}), h);
  EXPECT_EQ(errors.codes(), std::vector<int>{platform::kErrFieldOverflow});
  EXPECT_EQ(got, (Counted{{std::string(210, 'T'), "1"}}));
}

TEST(JournalTitles, LeavesStructureAndLineTables) {
  ScratchDir dir;
  HeadlessRun h;
  CountedJournals(RisExport({"Nature", "Cell"}), h);
  h.areas.CloseAll();
  std::string temp = ReadFile("temp.dbf");
  // Byte 4 starts the record count of a dBase header, so each of these tables holds two records;
  // the tables are closed first so that their headers are on disk.
  ASSERT_GT(temp.size(), 8u);
  EXPECT_EQ(static_cast<unsigned char>(temp[4]), 2);  // the second structure table
  std::string lines = ReadFile("lines.dbf");
  EXPECT_EQ(static_cast<unsigned char>(lines[4]), 2);  // the two journal lines
}

}  // namespace
