// The bytes of the tables we write, the headers we accept or refuse, and
// exclusive use across processes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <tuple>

#include "platform/dbf_table.h"
#include "platform/error_box.h"
#include "platform/test_seams.h"
#include "platform/text.h"
#include "platform/work_areas.h"
#include "table_test_support.h"
#include "test_support.h"

namespace platform {
namespace {

using table_testing::ConformanceDir;
using table_testing::CreateTable;
using table_testing::DbfDifference;
using table_testing::RawField;
using table_testing::RawTable;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;
using testing_support::WriteFile;

TEST(TableLayout, NewTableHeaderDescriptorsAndRecords) {
  ScratchDir dir;
  ScriptedErrors errors;  // the long name overflows FIELD_NAME and is cut
  WorkArea area;
  ASSERT_TRUE(area.CreateStructure("temp"));
  area.Append();
  area.Replace("field_name", " line");
  area.Append();
  // This name is 19 characters long, longer than the structure table's name field holds; it is
  // kept only as WIDE_FIELD, ten upper-case characters, and the cut is reported as the single
  // kErrFieldOverflow expected after Close.
  area.Replace("field_name", "wide_field_name_cut");
  area.Replace("field_type", "c");
  area.Replace("field_len", 44.0);
  area.Replace("field_dec", 1.0);  // a character field of 256 + 44
  area.Append();
  area.Replace("field_name", "w");
  area.Replace("field_type", "n");
  area.Replace("field_len", 7.0);
  area.Replace("field_dec", 4.0);
  // Goes back to the first row to finish it after the other two rows, so its leading-blank name "
  // line" is replaced by "line" and it gets type C and length 3; the first descriptor therefore
  // reads LINE.
  area.GoTo(1);
  area.Replace("field_name", "line");
  area.Replace("field_type", "C");
  area.Replace("field_len", 3.0);
  // Builds t.dbf with one field per structure row, in row order: LINE C3, WIDE_FIELD C300, W N7.4.
  ASSERT_TRUE(area.CreateFrom("t", "temp"));
  // The new table is empty and the area stands at its end.
  EXPECT_EQ(area.RecCount(), 0);
  EXPECT_TRUE(area.Eof());
  // The one record stores "ab" padded to the 3-wide LINE field and 0.5 in W, right-aligned with 4
  // decimals as " 0.5000"; WIDE_FIELD stays blank.
  area.Append();
  area.Replace("line", "ab");
  area.Replace("w", 0.5);
  area.Close();
  // Only the cut name is reported; both values fit their fields.
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrFieldOverflow});

  std::string bytes = ReadFile("t.dbf");
  // The header is 32 bytes plus three 32-byte descriptors plus the 0x0D terminator, so 129 bytes,
  // followed by one 311-byte record and no end-of-file byte.
  ASSERT_EQ(bytes.size(), 129u + 1 + 3 + 300 + 7);
  EXPECT_EQ(bytes[0], 0x03);
  // Byte 1 holds the years since 1900, exactly as tm_year gives them, and byte 2 holds the month
  // counted from 1; the day in byte 3 is not checked.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), local.tm_year);
  EXPECT_EQ(bytes[2], local.tm_mon + 1);
  // The record count is a little-endian 32-bit value at bytes 4 to 7.
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x01\0\0\0", 4));
  // Both values are little-endian 16-bit: 0x81 + 0x00*256 for the header and 0x37 + 0x01*256 for
  // the record, which is 1 + 3 + 300 + 7.
  EXPECT_EQ(bytes.substr(8, 4), std::string("\x81\0\x37\x01", 4));  // 129, 311
  // Bytes 12 to 30 stay zero; byte 31 is left unchecked.
  EXPECT_EQ(bytes.substr(12, 19), std::string(19, '\0'));
  // Builds a 32-byte descriptor: the name in up to 11 NUL-padded bytes, the type letter at 11, the
  // width's low byte at 16, and byte 17 as given by the caller.
  auto descriptor = [](const char* name, char type, int low, int high) {
    std::string d(32, '\0');
    std::string(name).copy(d.data(), 11);
    d[11] = type;
    d[16] = static_cast<char>(low);
    d[17] = static_cast<char>(high);
    return d;
  };
  EXPECT_EQ(bytes.substr(32, 32), descriptor("LINE", 'C', 3, 0));
  // For a character field, byte 17 holds the width's high byte, so 44 and 1 give the 300 blanks of
  // the record.
  EXPECT_EQ(bytes.substr(64, 32), descriptor("WIDE_FIELD", 'C', 44, 1));
  EXPECT_EQ(bytes.substr(96, 32), descriptor("W", 'N', 7, 4));
  // The terminator is the last header byte, at header length minus one.
  EXPECT_EQ(bytes[128], 0x0D);
  // The record starts with a blank delete flag. Numbers are right-aligned with their decimals.
  EXPECT_EQ(bytes.substr(129), " ab " + std::string(300, ' ') + " 0.5000");
}

// CreateTable leaves its structure table temp.dbf on disk. Both tables are compared through
// DbfDifference, which skips the date bytes and byte 31.
TEST(TableLayout, TablesOfTheProgramMatchTheReferenceFiles) {
  std::string conformance = ConformanceDir();
  std::string expected_dir = conformance + "/main_road/expected/";
  ScratchDir dir;
  WorkArea area;
  ASSERT_TRUE(CreateTable(area, "journals", {{"so", "c", 210}, {"number", "c", 8}}));
  EXPECT_EQ(DbfDifference(ReadFile("temp.dbf"), ReadFile(expected_dir + "temp.dbf")), "");

  // The journal records of the reference, put back field by field.
  WorkArea reference;
  // The reference is copied under another name because opening journals.dbf itself would hit the
  // table this process already holds in area, which Use refuses (see
  // SameTableInTwoAreasIsRefused).
  testing_support::WriteFile("reference.dbf", ReadFile(expected_dir + "journals.dbf"));
  ASSERT_TRUE(reference.Use("reference"));
  // Each record is rebuilt through Get and Replace, not copied byte for byte, so the comparison
  // shows that the writer pads and lays out values the way the reference does.
  for (reference.GoTop(); !reference.Eof(); reference.Skip()) {
    area.Append();
    area.Replace("so", reference.Get("so").text);
    area.Replace("number", reference.Get("number").text);
  }
  area.Close();
  // The comparison waits for Close so that the appended records and the header's final count are
  // on disk.
  EXPECT_EQ(DbfDifference(ReadFile("journals.dbf"), ReadFile(expected_dir + "journals.dbf")), "");
}

// One header variant: a name for the trace, the whole file's bytes, and the error code Use must
// raise.
struct HeaderCase {
  const char* name;
  std::string bytes;
  int error;  // 0: opens
};

// The good table has a 97-byte header (32 + 2*32 + 1) and 11-byte records (1 + 6 + 4). The second
// record starts with '*', so it is deleted.
std::vector<HeaderCase> HeaderCases() {
  const std::vector<RawField> fields = {{"TITLE", 'C', 6, 0}, {"NPUBL", 'N', 4, 0}};
  const std::vector<std::string> records = {" Nature   3", "*Cell     1"};
  std::string good = RawTable(0x03, fields, records);
  // Overwrites bytes.size() bytes starting at at in a copy of good, leaving the file length
  // unchanged.
  auto with = [&good](size_t at, std::string bytes) {
    std::string out = good;
    out.replace(at, bytes.size(), bytes);
    return out;
  };
  // Worked numbers for the broken cases: 0x40 is 64, below the 97 header bytes; 0x0c and 0x0a are
  // record lengths of 12 and 10 against 11; three records need 33 record bytes but only 22 follow
  // the header; offset 48 is TITLE's width; offset 81 gives NPUBL 9 decimals in a width of 4.
  // Version 0x83 fails with kErrFileOpen because no map.dbt is written.
  std::vector<HeaderCase> cases = {
      {"good", good, 0},
      {"good with byte 26 after the records", good + "\x1a", 0},
      {"good with a NUL after the terminator", [&] {
         std::string t = RawTable(0x03, fields, records);
         // The extra NUL goes right after the terminator at 96, and the header length becomes 98,
         // so the records still start where the header says.
         t.insert(97, 1, '\0');
         t[8] = 98;
         return t;
       }(),
       0},
      {"text file", "Nature is a journal.\r\nScience too.\r\n", kErrNotATable},
      {"empty file", "", kErrNotATable},
      {"header cut short", good.substr(0, 50), kErrNotATable},
      {"header without terminator", with(96, std::string(1, ' ')), kErrNotATable},
      {"header length below the descriptors", with(8, std::string("\x40\0", 2)), kErrNotATable},
      {"header length beyond the file", with(8, std::string("\xff\xff", 2)), kErrNotATable},
      {"record length above the fields", with(10, std::string("\x0c\0", 2)), kErrNotATable},
      {"record length below the fields", with(10, std::string("\x0a\0", 2)), kErrNotATable},
      {"record count beyond the file", with(4, std::string("\x03\0\0\0", 4)), kErrNotATable},
      {"huge record count", with(4, std::string("\xff\xff\xff\xff", 4)), kErrNotATable},
      {"field width zero", with(32 + 16, std::string("\0\0", 2)), kErrNotATable},
      {"field name empty", with(32, std::string(11, '\0')), kErrNotATable},
      {"field name not a name", with(32, "TI TLE"), kErrNotATable},
      {"field type not a letter", with(32 + 11, "\x01"), kErrNotATable},
      {"numeric decimals above width", with(64 + 17, "\x09"), kErrNotATable},
      {"version 0x00", with(0, std::string(1, '\0')), kErrNotATable},
      {"version 0x02", with(0, "\x02"), kErrNotATable},
      {"version 0x04", with(0, "\x04"), kErrNotATable},
      {"version 0x43", with(0, "\x43"), kErrNotATable},
      {"version 0x07", with(0, "\x07"), kErrNotATable},
      {"version 0x83 without memo file", with(0, "\x83"), kErrFileOpen},
      {"foreign 0x30", with(0, "\x30"), 0},
      {"foreign 0x31", with(0, "\x31"), 0},
      {"foreign 0x8B", with(0, "\x8b"), 0},
      {"foreign 0xF5", with(0, "\xf5"), 0},
      {"foreign 0xFB", with(0, "\xfb"), 0},
  };
  return cases;
}

TEST(TableOpen, AcceptsSoundHeadersAndRefusesBrokenOnes) {
  for (const HeaderCase& c : HeaderCases()) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // Each case gets its own scratch directory and a fresh map.dbf.
    WriteFile("map.dbf", c.bytes);
    ScriptedErrors errors;
    WorkArea area;
    bool used = area.Use("map");
    // Used() must agree with Use's result, both when the open is accepted and when it is refused.
    EXPECT_EQ(used, area.Used());
    if (c.error != 0) {
      EXPECT_FALSE(used);
      EXPECT_EQ(errors.codes(), std::vector<int>{c.error});
      // A refused open still leaves the area at Eof.
      EXPECT_TRUE(area.Eof());
      continue;
    }
    ASSERT_TRUE(used);
    EXPECT_TRUE(errors.codes().empty());
    EXPECT_EQ(area.RecCount(), 2);
    EXPECT_EQ(area.RecNo(), 1);
    EXPECT_EQ(area.Get("title").text, "Nature");
    EXPECT_EQ(area.Get("npubl").number, 3);
    area.Skip();
    EXPECT_TRUE(area.Deleted());
    // Character values come back padded to the field width, and deleted records can still be read.
    EXPECT_EQ(area.Get("title").text, "Cell  ");
    area.Close();
    // This also holds for the trailing byte 26 and the NUL after the terminator, so opening and
    // closing writes nothing back.
    EXPECT_EQ(ReadFile("map.dbf"), c.bytes) << "reading must not change the file";
  }
}

// For a foreign version, WarningCount records kErrNotATable, yet in the header cases the error
// list stays empty, so the warning is counted apart from the raised errors. Use also takes the
// name with its .dbf extension.
TEST(TableOpen, ForeignVersionsPassWithAWarning) {
  ScratchDir dir;
  WriteFile("map.dbf", RawTable(0xF5, {{"TITLE", 'C', 6, 0}}, {" Nature"}));
  int before = WarningCount(kErrNotATable);
  WorkArea area;
  ASSERT_TRUE(area.Use("map.dbf"));
  EXPECT_EQ(WarningCount(kErrNotATable), before + 1);
}

// An empty memo table opens once map.dbt exists. Like any empty table, it stands at Eof with RecNo
// 1.
TEST(TableOpen, MemoTableOpensWithItsMemoFile) {
  ScratchDir dir;
  WriteFile("map.dbf", RawTable(0x83, {{"TITLE", 'C', 6, 0}, {"NOTE", 'M', 10, 0}}, {}));
  WriteFile("map.dbt", std::string(512, '\0'));
  WorkArea area;
  ASSERT_TRUE(area.Use("map"));
  EXPECT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 1);
}

// The missing table raises kErrFileOpen. Name matching respects letter case and ignores
// surrounding blanks, and the alias is the upper-cased name.
TEST(TableOpen, MissingFileAndNamesWithoutExtension) {
  ScratchDir dir;
  ScriptedErrors errors;
  WorkArea area;
  EXPECT_FALSE(area.Use("tarnwick"));
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrFileOpen});
  WriteFile("Map.dbf", RawTable(0x03, {{"TITLE", 'C', 6, 0}}, {}));
  EXPECT_FALSE(area.Use("map"));  // letter case counts
  EXPECT_TRUE(area.Use(" Map "));
  EXPECT_EQ(area.alias(), "MAP");
  EXPECT_TRUE(area.Eof());
}

// The foreign file must give its values as stored, e.g. y as "  -0.0000" with its sign and
// padding, and must be byte for byte the same after Close.
TEST(TableOpen, ForeignBaseMapReadsAsWritten) {
  std::string conformance = ConformanceDir();
  ScratchDir dir;
  std::string original = ReadFile(conformance + "/foreign_base_map/tarnwick.dbf");
  WriteFile("tarnwick.dbf", original);
  ScriptedErrors errors;
  WorkArea area;
  ASSERT_TRUE(area.Use("tarnwick"));
  EXPECT_TRUE(errors.codes().empty());
  EXPECT_EQ(area.RecCount(), 8);
  FieldValue title = area.Get("title");
  EXPECT_EQ(title.width, 200);
  EXPECT_EQ(Trim(title.text), "Nature");
  EXPECT_EQ(area.Get("y").text, "  -0.0000");
  FieldValue x = area.Get("x");
  EXPECT_EQ(x.width, 9);
  EXPECT_EQ(x.decimals, 4);
  EXPECT_EQ(x.number, 1.5);
  area.Close();
  EXPECT_EQ(ReadFile("tarnwick.dbf"), original);
}

// A second process holds the table; our open must fail until it lets go.
TEST(TableLock, TableHeldByAnotherProcessDoesNotOpen) {
  ScratchDir dir;
  WriteFile("map.dbf", RawTable(0x03, {{"TITLE", 'C', 6, 0}}, {" Nature"}));
  // ready carries one byte from the child once it has opened the table; release is never written:
  // closing its write end gives the child end-of-file, which lets it exit.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Each side closes the pipe ends it does not use, so that the child's read sees end-of-file
    // once the parent closes release[1].
    close(ready[0]);
    close(release[1]);
    WorkArea holder;
    char c = holder.Use("map") ? 'y' : 'n';
    // _exit leaves without running destructors or the forked copy of the test framework's exit
    // handlers; the codes 3 and 4 show up in the exit status checked below.
    if (write(ready[1], &c, 1) != 1) _exit(3);
    if (read(release[0], &c, 1) < 0) _exit(4);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char c = 0;
  // Blocks until the child has tried its open, so the parent's attempt surely comes while the
  // child holds the table.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  {
    ScriptedErrors errors;
    WorkArea area;
    EXPECT_FALSE(area.Use("map"));
    EXPECT_FALSE(area.Used());
    EXPECT_EQ(errors.codes(), std::vector<int>{kErrTableInUse});
    // The held table can't be replaced by a new structure either, and that attempt raises
    // kErrTableInUse as well.
    EXPECT_FALSE(area.CreateStructure("map"));  // nor may it be replaced
    EXPECT_EQ(errors.codes().back(), kErrTableInUse);
  }
  close(release[1]);
  int status = 0;
  // Waits for the child to exit; the final Use expects the table to be free again after that.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  WorkArea area;
  EXPECT_TRUE(area.Use("map"));
}

// The refusal also applies within one process: a second area can't open a table until the first
// area closes it.
TEST(TableLock, SameTableInTwoAreasIsRefused) {
  ScratchDir dir;
  WriteFile("map.dbf", RawTable(0x03, {{"TITLE", 'C', 6, 0}}, {}));
  ScriptedErrors errors;
  WorkAreas areas;
  ASSERT_TRUE(areas.Area(1).Use("map"));
  EXPECT_FALSE(areas.Area(2).Use("map"));
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrTableInUse});
  areas.Area(1).Close();
  EXPECT_TRUE(areas.Area(2).Use("map"));
}

}  // namespace
}  // namespace platform
