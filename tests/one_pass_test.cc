// The one-pass forms of the line table and the journal count against the
// operations run one by one: the same files, byte for byte (table dates
// aside), the same error boxes and the same diversity.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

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

struct Outcome {
  std::map<std::string, std::string> files;  // every file of the folder
  std::vector<std::string> errors;           // code and text of every box
  double d = 0;
  long journals_recno = 0;
  bool journals_eof = false;
};

// Steps 3 to 10 on `export_bytes` and a small base map, every error box
// answered with Ignore.
Outcome RunSteps(const std::string& export_bytes, bool one_pass) {
  ScratchDir dir;
  WriteBaseMap("tarnwick", {MapJournal{1, "Nature", "Nat", 0.1, 0.2},
                            MapJournal{2, "Cell", "Cell", -0.5, 0.4},
                            MapJournal{3, "Journal of Ecology", "J Ecol", 0.7, -1.0}});
  WriteFile("scopus.ris", export_bytes);
  Outcome out;
  {
    ScriptedErrors errors;
    HeadlessRun h;
    h.run->one_pass = one_pass;
    ConvertExport(*h.run);
    ReadJournalTitles(*h.run);
    EXPECT_TRUE(CountJournals(*h.run));
    out.journals_recno = h.areas.Area(1).RecNo();
    out.journals_eof = h.areas.Area(1).Eof();
    EXPECT_TRUE(MatchOverlay(*h.run));
    GreyOutsideJournals(*h.run);
    WriteOverlayLines(*h.run);
    FinishOverlayFile(*h.run);
    ComputeDiversity(*h.run);
    out.d = h.run->diversity;
    h.areas.CloseAll();
    for (const platform::RuntimeError& e : errors.errors()) {
      out.errors.push_back(std::to_string(e.code) + " " + e.description);
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    std::string bytes = ReadFile(name);
    if (name.size() > 4 && name.substr(name.size() - 4) == ".dbf" && bytes.size() >= 4) {
      bytes.replace(1, 3, 3, '\0');  // the date of the last header write
    }
    out.files[name] = bytes;
  }
  return out;
}

std::string Line(size_t length, const std::string& head) {
  std::string line = head;
  while (line.size() < length) line += static_cast<char>('a' + line.size() % 26);
  return line.substr(0, length);
}

TEST(OnePass, LeavesWhatTheStepsLeave) {
  struct Case {
    const char* about;
    std::string export_bytes;
  };
  std::string many;
  for (int i = 0; i < 40; ++i) many += RisExport({i % 3 ? "Nature" : "Cell"}, "T2  - ");
  const std::string a(110, 'A');
  const std::string b = std::string(100, 'A') + "B";
  const Case cases[] = {
      {"current export: titles on T2 lines", RisExport({"Nature", "Cell", "Nature"}, "T2  - ")},
      {"mixed export: the JF lines win, T2-only lines go again",
       RisExport({"Cell", "Nature"}, "T2  - ") + RisExport({"Nature", "Journal of Ecology"}) +
           "T2  - Cell\r\nJF  - Nature T2  - x\r\n" + RisExport({"Cell"}, "T2  - ")},
      {"a line beyond the field: the steps report it, Ignore keeps 254",
       RisExport({"Nature"}) + Line(300, "AB  - ") + "\r\n" + RisExport({"Cell"}, "T2  - ") +
           RisExport({"Cell"})},
      {"a long line whose excess is blank is no overflow",
       RisExport({"Nature"}, "T2  - ") + Line(250, "AB  - ") + std::string(50, ' ') + "\r\n"},
      {"a tag cut at the field's end, and one completed by the fill",
       Line(249, "AB  - ") + "T2  -\r\n" + Line(100, "AB  - ") + "T2  -\r\n" +
           RisExport({"Nature"}, "T2  - ")},
      {"lines ending in CR alone: one long line in pieces", "TY  - JOUR\rT2  - Nature\rER  - \r"},
      {"no tag anywhere", "TY  - JOUR\r\nER  - \r\n"},
      {"empty export", ""},
      {"titles sharing their first 100 characters, A B A", RisExport({a, b, a}, "T2  - ")},
      {"more than 255 record writes wrap byte 31", many},
      {"a title beyond `so`", RisExport({Line(230, "Nature ")}, "T2  - ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.about);
    Outcome steps = RunSteps(c.export_bytes, false);
    Outcome one_pass = RunSteps(c.export_bytes, true);
    EXPECT_EQ(one_pass.errors, steps.errors);
    EXPECT_EQ(std::memcmp(&one_pass.d, &steps.d, sizeof steps.d), 0) << one_pass.d << " " << steps.d;
    EXPECT_EQ(one_pass.journals_recno, steps.journals_recno);
    EXPECT_EQ(one_pass.journals_eof, steps.journals_eof);
    ASSERT_EQ(one_pass.files.size(), steps.files.size());
    for (const auto& [name, bytes] : steps.files) {
      EXPECT_TRUE(one_pass.files[name] == bytes) << name << " differs";
    }
  }
}

// The count in one walk needs the index file: when "so.idx" cannot be made
// the steps run one by one and report it, as they always did.
TEST(OnePass, CountWithoutIndexFileReportsIt) {
  ScratchDir dir;
  WriteFile("scopus.ris", RisExport({"Nature", "Nature"}, "T2  - "));
  std::filesystem::create_directory("so.idx");
  ScriptedErrors errors;
  HeadlessRun h;
  h.keys->PushKeys({"Return"});  // the wait after the message
  ConvertExport(*h.run);
  ReadJournalTitles(*h.run);
  EXPECT_FALSE(CountJournals(*h.run));
  EXPECT_EQ(errors.codes(), std::vector<int>{platform::kWarnIndexCreate});
  EXPECT_EQ(h.run->exit_code, 1);
  EXPECT_EQ(h.keys->pending_keys(), 0u);
  EXPECT_NE(h.console->screen().Row(10).find("so.idx could not be created"), std::string::npos);
  // Nothing was counted: both records are still there, neither deleted.
  platform::WorkArea& journals = h.areas.Area(1);
  EXPECT_EQ(journals.RecCount(), 2);
  journals.GoTo(2);
  EXPECT_FALSE(journals.Deleted());
}

}  // namespace
