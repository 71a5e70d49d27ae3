/*
 * Runs the steps from conversion up to matching, or on to the overlay, against a base map
 * tarnwick.dbf written into a scratch folder. It checks the matched table in area 3, the CSV lines
 * in temp.txt and the finished overlay.txt. Matching credits journal counts to map rows whose
 * titles are equal apart from letter case, compared over the width of the map's title field.
 * Unmatched rows keep weight 0.0100, cluster 1000 and no publications. A missing map, a missing
 * count field or a non-numeric field is reported, and FinishOverlayFile is also tested alone on
 * hand-made temp.txt contents.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "program_support.h"
#include "test_support.h"

namespace {

using testing_support::HeadlessRun;
using testing_support::MapJournal;
using testing_support::ReadFile;
using testing_support::RisExport;
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;
using testing_support::WriteBaseMap;
using testing_support::WriteFile;

// Runs the steps up to the matching on the export and base map in the
// current folder.
void RunToMatching(HeadlessRun& h) {
  ConvertExport(*h.run);
  ReadJournalTitles(*h.run);
  ASSERT_TRUE(CountJournals(*h.run));
  ASSERT_TRUE(MatchOverlay(*h.run));
}

// Runs steps 3 to 9 on the export and base map in the current folder.
void RunToOverlay(HeadlessRun& h) {
  RunToMatching(h);
  GreyOutsideJournals(*h.run);
  WriteOverlayLines(*h.run);
  FinishOverlayFile(*h.run);
}

// Splits on line feeds and keeps the piece after the last one, so "a\nb" gives two lines and "a\n"
// gives "a" plus an empty line; a file without a final line feed therefore yields exactly the
// header plus one entry per map row.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

TEST(OverlayMatching, WeightsFollowFieldDecimals) {
  struct Case {
    int decimals;
    std::vector<std::string> weights;  // for the counts 1, 2, 3
  };
  // With counts 1, 2 and 3, the expected weights fit log2(count + 1) / 2 (0.5, 0.7925, 1.0),
  // rounded to the weight field's decimals; with no decimals, each rounds to 1.
  const Case cases[] = {{2, {"0.50", "0.79", "1.00"}}, {4, {"0.5000", "0.7925", "1.0000"}}, {0, {"1", "1", "1"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decimals);
    ScratchDir dir;
    WriteBaseMap("tarnwick", {{1, "One", "one"}, {2, "Two", "two"}, {3, "Three", "three"}},
                 testing_support::StandardMapFields(c.decimals));
    WriteFile("scopus.ris", RisExport({"One", "Two", "Two", "Three", "Three", "Three"}));
    HeadlessRun h;
    RunToOverlay(h);
    std::vector<std::string> lines = Lines(ReadFile("overlay.txt"));
    // The header and three rows, with no line feed after the last row.
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 3; ++i) {
      std::string line = lines[static_cast<size_t>(i) + 1];
      // The weight is the next-to-last comma field and the cluster is the last; the titles One,
      // Two and Three hold no commas that could shift them.
      std::string weight = line.substr(0, line.rfind(','));
      weight = weight.substr(weight.rfind(',') + 1);
      EXPECT_EQ(weight, c.weights[static_cast<size_t>(i)]) << line;
    }
  }
}

TEST(OverlayMatching, ExactTitlesOnlyAndCountsAddUp) {
  ScratchDir dir;
  WriteBaseMap("tarnwick", {{1, "Nature Biotechnology", "NatBiot", 0.1, 0.2, 7},
                            {2, "Remote Sensing of Environment", "RSE", 0.3, 0.4},
                            {3, "Nature", "Nature", 0.5, 0.6, 99},
                            {4, "", "Empty", 0.7, 0.8}});
  // "Remote Sensing" must not be credited to the longer title, an empty
  // title matches nothing, and Nature's spellings add up (3 + 2 = 5).
  WriteFile("scopus.ris", RisExport({"Nature", "Remote Sensing", "NATURE", "Nature", "", "NATURE", "Nature"}));
  HeadlessRun h;
  RunToOverlay(h);
  // Rows 1, 2 and 4 match nothing, so each has an empty label, weight 0.0100 and cluster 1000.
  // Nature's five papers give 1.2925, which is log2(6) / 2, in line with the other weights.
  EXPECT_EQ(ReadFile("overlay.txt"),
            "id,label,description,x,y,normalized weight,cluster\n"
            "1,\"\",\"Nature Biotechnology\",0.1000,0.2000,0.0100,1000\n"
            "2,\"\",\"Remote Sensing of Environment\",0.3000,0.4000,0.0100,1000\n"
            "3,\"Nature\",\"Nature\",0.5000,0.6000,1.2925,1\n"
            "4,\"\",\"\",0.7000,0.8000,0.0100,1000");
  platform::WorkArea& overlay = h.areas.Area(3);
  overlay.GoTo(3);
  // Three Nature records plus two NATURE records: the sum of both counted runs.
  EXPECT_EQ(overlay.Get("npubl").number, 5);
  overlay.GoTo(1);
  EXPECT_EQ(overlay.Get("npubl").number, 0);
  EXPECT_EQ(platform::Trim(overlay.Get("citedj").text), "");
  EXPECT_EQ(overlay.Get("red").number, 235);
}

TEST(OverlayMatching, NarrowTitleFieldMatchesOnItsWidth) {
  ScratchDir dir;
  std::string title(80, 'X');
  WriteBaseMap("tarnwick", {{1, title, "x"}}, testing_support::StandardMapFields(4, 80));
  // A 90-character title whose first 80 characters equal the map's 80-wide title is matched, with
  // weight 0.5000 for its one paper and cluster 1.
  WriteFile("scopus.ris", RisExport({title + "0123456789"}));
  HeadlessRun h;
  RunToOverlay(h);
  std::vector<std::string> lines = Lines(ReadFile("overlay.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find(",0.5000,1"), std::string::npos) << lines[1];
}

TEST(OverlayMatching, MissingBaseMapEndsWithMessage) {
  ScratchDir dir;
  WriteFile("scopus.ris", RisExport({"Nature"}));
  HeadlessRun h;
  h.keys->PushKeys({"Return"});
  ConvertExport(*h.run);
  ReadJournalTitles(*h.run);
  ASSERT_TRUE(CountJournals(*h.run));
  EXPECT_FALSE(MatchOverlay(*h.run));
  // The message box and the wait for a key, answered by the pushed Return, fill rows 10 to 12, and
  // no overlay table is made.
  const platform::Screen& s = h.console->screen();
  EXPECT_EQ(s.Row(10).substr(10, 39), " There is no file tarnwick.dbf.        ");
  EXPECT_EQ(s.Row(11).substr(10, 39), " The program will therefore terminate. ");
  EXPECT_EQ(s.Row(12).substr(0, 36), "Press any key to continue ... Return");
  EXPECT_FALSE(testing_support::Exists("overlay.dbf"));
}

TEST(OverlayMatching, MapWithoutCountFieldRaises306) {
  ScratchDir dir;
  auto fields = testing_support::StandardMapFields();
  fields.erase(fields.begin() + 6);  // npubl
  WriteBaseMap("tarnwick", {{1, "Nature", "n"}}, fields);
  WriteFile("scopus.ris", RisExport({"Nature"}));
  ScriptedErrors errors(platform::ErrorChoice::kIgnore);
  HeadlessRun h;
  RunToMatching(h);
  EXPECT_EQ(errors.codes(), std::vector<int>{platform::kErrNoSuchField});
}

TEST(OverlayMatching, FieldsReadAsNumbersMustBeNumeric) {
  struct Case {
    const char* field;
    char type;
    int width;
  };
  // Each case turns one field that matching reads as a number into another type of the given
  // width; type F also counts as numeric and raises nothing.
  const Case cases[] = {{"weight", 'C', 7}, {"x", 'C', 9}, {"y", 'D', 8}, {"npubl", 'C', 6},
                        {"id", 'L', 1},     {"cluster", 'C', 5}, {"npubl", 'F', 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.type);
    ScratchDir dir;
    auto fields = testing_support::StandardMapFields();
    for (auto& f : fields)
      if (f.name == c.field) f = {f.name, c.type, c.width, 0};
    WriteBaseMap("tarnwick", {}, fields);
    WriteFile("scopus.ris", RisExport({"Nature"}));
    ScriptedErrors errors(platform::ErrorChoice::kIgnore);
    HeadlessRun h;
    RunToMatching(h);
    if (c.type == 'F') {
      EXPECT_TRUE(errors.codes().empty());
      continue;
    }
    ASSERT_EQ(errors.codes(), std::vector<int>{platform::kErrFieldType});
    EXPECT_EQ(errors.errors()[0].description, "field " + platform::Upper(c.field) +
                                                  " of tarnwick.dbf is of type " + c.type +
                                                  ", not numeric");
  }
}

TEST(OverlayMatching, MissingMemoFileIsNamed) {
  // A memo field in a table marked as one without memo texts, and no memo
  // file beside it: the copy names the base map's memo file.
  ScratchDir dir;
  auto fields = testing_support::StandardMapFields();
  fields.push_back({"notes", 'M', 10, 0});
  WriteBaseMap("tarnwick", {{1, "Nature", "n"}}, fields);
  platform::FErase("tarnwick.dbt");
  std::string map = ReadFile("tarnwick.dbf");
  // Only the first header byte changes; the records and fields stay as written.
  map[0] = '\x03';
  WriteFile("tarnwick.dbf", map);
  WriteFile("scopus.ris", RisExport({"Nature"}));
  ScriptedErrors errors(platform::ErrorChoice::kIgnore);
  HeadlessRun h;
  RunToOverlay(h);
  ASSERT_EQ(errors.codes(), std::vector<int>{platform::kErrFileOpen});
  EXPECT_EQ(errors.errors()[0].description, "open error: tarnwick.dbt");
  // The error comes from copying the base map, not from opening the map itself.
  EXPECT_EQ(errors.errors()[0].operation, "__DBCOPY");
  // Going on, the copy has an empty memo file and the run its overlay.
  EXPECT_TRUE(testing_support::Exists("overlay.dbt"));
  EXPECT_EQ(Lines(ReadFile("overlay.txt")).size(), 2u);
}

TEST(OverlayLines, QuotesAreDoubledAndNumbersTrimmed) {
  ScratchDir dir;
  WriteBaseMap("tarnwick", {{12, "The \"Quoted\", Journal", "Q\"J", -0.1234, 0, 1}});
  WriteFile("scopus.ris", RisExport({"The \"Quoted\", Journal"}));
  HeadlessRun h;
  RunToOverlay(h);
  // Quotes inside texts are doubled, label and description are quoted, x and y have four decimals,
  // and temp.txt opens with a line feed that overlay.txt drops.
  EXPECT_EQ(ReadFile("temp.txt"),
            "\nid,label,description,x,y,normalized weight,cluster\n"
            "12,\"Q\"\"J\",\"The \"\"Quoted\"\", Journal\",-0.1234,0.0000,0.5000,1");
  EXPECT_EQ(ReadFile("overlay.txt"), ReadFile("temp.txt").substr(1));
}

TEST(OverlayLines, EmptyBaseMapGivesHeaderOnly) {
  ScratchDir dir;
  WriteBaseMap("tarnwick", {});
  WriteFile("scopus.ris", RisExport({"Nature"}));
  WriteFile("overlay.txt", std::string(2000, 'o'));  // an earlier, longer file
  HeadlessRun h;
  RunToOverlay(h);
  EXPECT_EQ(ReadFile("temp.txt"), "\nid,label,description,x,y,normalized weight,cluster");
  // Only the header remains: the longer old file is replaced, not written over.
  EXPECT_EQ(ReadFile("overlay.txt"), "id,label,description,x,y,normalized weight,cluster");
}

TEST(OverlayFile, BlocksKeepInnerBlanksAndDropEofBytes) {
  struct Case {
    const char* about;
    std::string temp;
    std::string overlay;
  };
  // After a 10-byte head, the cases count 512-byte blocks. In "a full block ending in blanks", the
  // 510 c's and two blanks fill one block exactly, so its blanks stay, while blanks ending the
  // file go.
  const std::string block(512, 'b');
  // In these cases the head is the first 10 bytes: line breaks inside it are removed and byte 26
  // is kept, while after it byte 26 is removed and line breaks are kept.
  const Case cases[] = {
      {"header behind a line feed", "\nid,label,rest", "id,label,rest"},
      {"a CR LF pair in the head goes as a whole", "\r\nid,label,x", "id,label,x"},
      {"byte 26 after the head is dropped", "\nid,label,a\x1a" "b\x1a", "id,label,ab"},
      {"byte 26 in the head stays", "\x1a\nid,labelz", "\x1aid,labelz"},
      {"whole blocks are written whole", "\nid,label," + block, "id,label," + block},
      {"a full block ending in blanks keeps them", "\nid,label," + std::string(510, 'c') + "  " + "\nx",
       "id,label," + std::string(510, 'c') + "  \nx"},
      {"blanks ending the file go", "\nid,label,x   ", "id,label,x"},
      // NUL bytes are ordinary bytes: the lines after one stay, and a byte 26
      // behind one goes like any other.
      {"a NUL in a block keeps the rest of the block",
       std::string("\nid,label,Alpha\x1a" "Beta\nGamma\0Delta\nlast", 36),
       std::string("id,label,AlphaBeta\nGamma\0Delta\nlast", 34)},
      {"byte 26 after a NUL goes", std::string("\nid,label,Eps\0Zeta\x1a" "Eta", 23),
       std::string("id,label,Eps\0ZetaEta", 21)},
      {"a NUL in the head stays, line breaks after it go",
       std::string("\0\nid,labe\n", 10) + "rest", std::string("\0id,laberest", 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    ScratchDir dir;
    WriteFile("temp.txt", c.temp);
    HeadlessRun h;
    FinishOverlayFile(*h.run);
    EXPECT_EQ(ReadFile("overlay.txt"), c.overlay);
  }
}

// Each step selects the area it works in and walks its table from the top:
// a step before it that leaves another area selected, or the journals at
// their end, changes nothing the run writes.
TEST(OverlaySteps, EachStepSelectsItsAreaAndStartsAtTheTop) {
  // Runs steps 3 to 9 once; with `disturb`, the journals are left at their end and other areas are
  // selected between the steps.
  auto overlay_file = [](bool disturb) {
    ScratchDir dir;
    WriteBaseMap("tarnwick", {{1, "Nature", "n"}, {2, "Science", "s"}, {3, "Cell", "c"}});
    WriteFile("scopus.ris", RisExport({"Science", "Nature", "Science"}));
    HeadlessRun h;
    ConvertExport(*h.run);
    ReadJournalTitles(*h.run);
    EXPECT_TRUE(CountJournals(*h.run));
    if (disturb) {
      platform::WorkArea& journals = h.areas.Select(work::kJournalsArea);
      while (!journals.Eof()) journals.Skip();
      h.areas.Select(work::kLinesArea);
    }
    EXPECT_TRUE(MatchOverlay(*h.run));
    GreyOutsideJournals(*h.run);
    if (disturb) h.areas.Select(work::kJournalsArea);
    WriteOverlayLines(*h.run);
    FinishOverlayFile(*h.run);
    return ReadFile("overlay.txt");
  };
  const std::string undisturbed = overlay_file(false);
  // Science is counted twice, giving weight log2(3) / 2 = 0.7925, the row both runs must share.
  ASSERT_NE(undisturbed.find("\"Science\",0.0000,0.0000,0.7925,"), std::string::npos) << undisturbed;
  EXPECT_EQ(overlay_file(true), undisturbed);
}

}  // namespace
