// The fixed-width text import: how a text file's bytes become records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/error_box.h"
#include "platform/text.h"
#include "platform/work_areas.h"
#include "table_test_support.h"
#include "test_support.h"

namespace platform {
namespace {

using table_testing::ConformanceDir;
using table_testing::CreateTable;
using table_testing::DbfDifference;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;
using testing_support::WriteFile;

// What one import leaves behind: the stored lines, the raised codes, and the area's position right
// after AppendSdf.
struct ImportResult {
  std::vector<std::string> lines;  // each record's `line`, trailing blanks removed
  std::vector<int> errors;
  long recno = 0;
  bool eof = false;
};

// Imports bytes into a fresh C254 table in its own scratch directory. If the table can't be made,
// it returns an empty result. After Close, the file must be 65 header bytes plus 255 per record.
ImportResult Import(const std::string& bytes) {
  ScratchDir dir;
  WriteFile("temp1.txt", bytes);
  ImportResult result;
  ScriptedErrors errors;
  WorkArea area;
  if (!CreateTable(area, "lines", {{"line", "c", 254}})) return result;
  area.AppendSdf("temp1.txt");
  result.recno = area.RecNo();
  result.eof = area.Eof();
  for (area.GoTop(); !area.Eof(); area.Skip()) result.lines.push_back(Trim(area.Get("line").text));
  result.errors = errors.codes();
  area.Close();
  EXPECT_EQ(ReadFile("lines.dbf").size(), 65 + 255 * result.lines.size());
  return result;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// 0-9 repeated, so that the cut points show in the records.
std::string Digits(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

TEST(SdfImport, LineEnds) {
  // Each case gives raw file bytes and the trimmed records they must yield, with no error raised.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "JF  - a\r\nb\r\n", {"JF  - a", "b"}},
      {"LF", "JF  - a\nb\n", {"JF  - a", "b"}},
      {"CR alone ends no line", "a\rb\rc\r", {"a\rb\rc"}},
      {"last line without break", "a\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"a lone LF", "\n", {""}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"byte 26 after the last break", "a\r\n\x1a", {"a", ""}},
      {"CR, LF and 26 in any mix", "a\x1a\r\x1a\r\n\r\x1a\n", {"a", ""}},
      {"byte 26 and CR inside stay", "x\x1ay\rz\n", {"x\x1ay\rz"}},
      {"tab stays one byte", "a\tb\n", {"a\tb"}},
      {"NUL ends the text", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},
      {"trailing blanks", "a   \n", {"a"}},
  };
  // Import gives each case its own directory and table, so the cases can't affect one another.
  for (const Case& c : cases) {
    ImportResult r = Import(c.bytes);
    EXPECT_EQ(r.lines, c.lines) << c.name;
    EXPECT_TRUE(r.errors.empty()) << c.name;
  }
}

// The first 254 characters are stored. A non-blank character up to position 304 counts as
// overflow, e.g. 254 + 49 blanks + "x" puts x at 304. A character at 305 or later is dropped
// silently.
TEST(SdfImport, WidthsAroundTheField) {
  const std::string line254 = Digits(254);
  struct Case {
    const char* name;
    std::string line;
    std::string stored;
    bool overflow;
  } cases[] = {
      {"254 characters", line254, line254, false},
      {"255th character not blank", line254 + "x", line254, true},
      {"blanks after the 254th", line254 + Repeat(' ', 40), line254, false},
      {"non-blank at 304", line254 + Repeat(' ', 49) + "x", line254, true},
      {"non-blank at 305 is dropped", line254 + Repeat(' ', 50) + "x", line254, false},
      {"1,000 blanks then text", line254 + Repeat(' ', 1000) + "x", line254, false},
  };
  for (const Case& c : cases) {
    ImportResult r = Import(c.line + "\r\n");
    ASSERT_EQ(r.lines.size(), 1u) << c.name;
    EXPECT_EQ(r.lines[0], c.stored) << c.name;
    EXPECT_EQ(r.errors, c.overflow ? std::vector<int>{kErrFieldOverflow} : std::vector<int>{})
        << c.name;
  }
}

TEST(SdfImport, OverflowMessageNamesTheLine) {
  ScratchDir dir;
  // 6 + 294 = 300 characters before the trailing blanks, which is the trimmed length the message
  // must give.
  WriteFile("temp1.txt", "AB  - " + Repeat('y', 294) + "   \n");
  ScriptedErrors errors;
  WorkArea area;
  ASSERT_TRUE(CreateTable(area, "lines", {{"line", "c", 254}}));
  area.AppendSdf("temp1.txt");
  ASSERT_EQ(errors.errors().size(), 1u);
  // The message quotes the line's first 20 characters followed by "...", and must match this text
  // exactly.
  EXPECT_EQ(errors.errors()[0].description,
            "Character field overflow, loosing data;'AB  - yyyyyyyyyyyyyy...' trimmed lenght=300 > "
            "C254.0 field");
}

TEST(SdfImport, LongLinesComeInPiecesOf1329Bytes) {
  const std::string line = Digits(2000);
  // The 2000-byte line arrives as a 1329-byte piece and a 671-byte piece. Each piece is stored cut
  // to 254 and each raises an overflow.
  ImportResult r = Import(line + "\nnext\n");
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0], line.substr(0, 254));
  EXPECT_EQ(r.lines[1], line.substr(1329, 254));
  EXPECT_EQ(r.lines[2], "next");
  EXPECT_EQ(r.errors, (std::vector<int>{kErrFieldOverflow, kErrFieldOverflow}));

  // A line of exactly one piece: its line feed comes alone, as a blank line.
  ImportResult exact = Import(Digits(1329) + "\n");
  // The 1329 digits fill one piece exactly, so the line feed that follows makes an empty record of
  // its own.
  EXPECT_EQ(exact.lines, (std::vector<std::string>{Digits(254), ""}));

  // Lines ended by CR alone make one long line.
  std::string cr_only;
  for (int i = 0; i < 100; ++i) cr_only += "JF  - Journal " + std::to_string(100 + i) + "\r";
  ImportResult pieces = Import(cr_only);
  // Each 18-byte CR-ended line joins the next, giving 1800 bytes in all; rounded up, that is two
  // 1329-byte pieces.
  ASSERT_EQ(pieces.lines.size(), (cr_only.size() + 1328) / 1329);
  EXPECT_EQ(pieces.lines[1], cr_only.substr(1329, 254));
}

// After the import, the area stands on the last appended record rather than at Eof. With nothing
// appended, it stands at Eof with RecNo 1.
TEST(SdfImport, AreaEndsOnTheLastAppendedRecord) {
  ImportResult r = Import("a\nb\nc");
  EXPECT_EQ(r.recno, 3);
  EXPECT_FALSE(r.eof);
  ImportResult empty = Import("");
  EXPECT_TRUE(empty.eof);
  EXPECT_EQ(empty.recno, 1);
}

TEST(SdfImport, MissingFileIsReported) {
  ScratchDir dir;
  ScriptedErrors errors;
  WorkArea area;
  ASSERT_TRUE(CreateTable(area, "lines", {{"line", "c", 254}}));
  area.AppendSdf("temp1.txt");
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrFileOpen});
  // The missing file adds no records.
  EXPECT_EQ(area.RecCount(), 0);
}

TEST(SdfImport, ManyLinesStreamThroughTheBuffers) {
  ScratchDir dir;
  {
    std::ofstream out("temp1.txt", std::ios::binary);
    // Every third line ends in CR LF, which must import the same as a plain LF.
    for (int i = 0; i < 200000; ++i) out << "line " << i << (i % 3 == 0 ? "\r\n" : "\n");
  }
  ScriptedErrors errors;
  WorkArea area;
  ASSERT_TRUE(CreateTable(area, "lines", {{"line", "c", 254}}));
  area.AppendSdf("temp1.txt");
  EXPECT_EQ(area.RecCount(), 200000);
  area.GoTo(123457);
  // Line i becomes record i + 1.
  EXPECT_EQ(Trim(area.Get("line").text), "line 123456");
  long seen = 0;
  area.Eval([&] { ++seen; }, [&] { return Trim(area.Get("line").text) != "line 99999"; });
  // 199,999 visits is every record but one, so Eval starts from the top, not from record 123457.
  EXPECT_EQ(seen, 199999);
  area.Close();
  EXPECT_EQ(std::filesystem::file_size("lines.dbf"), 65u + 255u * 200000u);
  EXPECT_TRUE(errors.codes().empty());
}

// The reference runs' line tables: import, keep the journal lines, pack.
TEST(SdfImport, ReproducesTheLineTablesOfTheReferenceRuns) {
  std::string conformance = ConformanceDir();
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(conformance)) {
    std::string expected = entry.path().string() + "/expected/";
    // Only reference runs that kept both their text file and their line table are compared.
    if (!testing_support::Exists(expected + "lines.dbf") || !testing_support::Exists(expected + "temp1.txt")) {
      continue;
    }
    std::string manifest = ReadFile(expected + "manifest.json");
    // The tag is "T2  - " only if the manifest holds that exact key and value text; otherwise it
    // is "JF  - ".
    std::string tag = manifest.find("\"journal_tag\": \"T2  - \"") != std::string::npos ? "T2  - " : "JF  - ";
    SCOPED_TRACE(entry.path().filename().string());
    ScratchDir dir;
    WriteFile("temp1.txt", ReadFile(expected + "temp1.txt"));
    ScriptedErrors errors;  // long lines overflow; the run goes on
    WorkArea area;
    ASSERT_TRUE(CreateTable(area, "lines", {{"line", "c", 254}}));
    // The table is closed and opened again, so the import goes into a table opened from disk.
    area.Close();
    ASSERT_TRUE(area.Use("lines"));
    area.AppendSdf("temp1.txt");
    area.GoTop();
    area.Eval([&] { area.Delete(); },
              [&] { return area.Get("line").text.find(tag) == std::string::npos; });
    area.Pack();
    area.Close();
    EXPECT_EQ(DbfDifference(ReadFile("lines.dbf"), ReadFile(expected + "lines.dbf")), "");
    ++compared;
  }
  // More than 40 runs must have been compared, so a missing data directory can't pass silently.
  EXPECT_GT(compared, 40);
}

}  // namespace
}  // namespace platform
