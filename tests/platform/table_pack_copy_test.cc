// Packing, copying, and what the files hold after failed writes.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/error_box.h"
#include "platform/index_file.h"
#include "platform/low_file.h"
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

// Walks from GoTop to Eof in the area's current order, which is index order once an index exists.
// Deleted records are prefixed with '*' and names are trimmed.
std::vector<std::string> Names(WorkArea& area) {
  std::vector<std::string> out;
  for (area.GoTop(); !area.Eof(); area.Skip()) {
    std::string name = area.Deleted() ? "*" : "";
    out.push_back(name.append(Trim(area.Get("name").text)));
  }
  return out;
}

// Each test starts from t.dbf with a 97-byte header and 13-byte records (1 + 8 + 4), holding
// delta, alpha, echo, bravo and charlie, with n equal to each record's number, 1 to 5.
class PackCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateTable(area, "t", {{"name", "c", 8}, {"n", "n", 4}}));
    for (const char* name : {"delta", "alpha", "echo", "bravo", "charlie"}) {
      area.Append();
      area.Replace("name", name);
      area.Replace("n", static_cast<double>(area.RecNo()));
    }
  }
  ScratchDir dir;
  WorkArea area;
};

// Deleting alpha (2) and bravo (4) leaves delta, echo and charlie as records 1 to 3. Charlie keeps
// n = 5 because renumbering does not touch field values.
TEST_F(PackCopyTest, PackKeepsOrderRenumbersAndTruncates) {
  area.GoTo(2);
  area.Delete();
  area.GoTo(4);
  area.Delete();
  area.Pack();
  EXPECT_EQ(area.RecCount(), 3);
  EXPECT_EQ(area.RecNo(), 1);
  EXPECT_EQ(Names(area), (std::vector<std::string>{"delta", "echo", "charlie"}));
  area.GoTo(3);
  EXPECT_EQ(area.Get("n").number, 5);
  area.Close();
  std::string bytes = ReadFile("t.dbf");
  // 97 + 3*13 = 136 bytes; the header count byte reads 3 and the last byte is the '5' of charlie's
  // n.
  EXPECT_EQ(bytes.size(), 97u + 3 * 13);
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(bytes.back(), '5');  // no end-of-file byte
}

TEST_F(PackCopyTest, PackOfEveryRecordLeavesAnEmptyTable) {
  // Eval moves through every record and leaves the area at Eof.
  area.Eval([&] { area.Delete(); });
  EXPECT_TRUE(area.Eof());
  area.Pack();
  EXPECT_EQ(area.RecCount(), 0);
  EXPECT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 1);
  area.Close();
  EXPECT_EQ(ReadFile("t.dbf").size(), 97u);
}

// CreateIndex leaves the area on the index top, alpha. After alpha is packed away, records
// renumber to delta 1, echo 2, bravo 3, charlie 4, and the index is rebuilt with the same key
// text, its first entry now record 3 with the key padded to 8.
TEST_F(PackCopyTest, PackRebuildsTheIndexAndGoesToItsTop) {
  area.CreateIndex("t", "upper(name)");
  EXPECT_EQ(area.RecNo(), 2);  // alpha
  area.GoTo(2);
  area.Delete();
  area.Pack();
  EXPECT_TRUE(area.HasIndex());
  EXPECT_EQ(Names(area), (std::vector<std::string>{"bravo", "charlie", "delta", "echo"}));
  area.GoTop();
  EXPECT_EQ(area.RecNo(), 3);  // bravo, renumbered from 4
  auto file = IndexFile::Read("t.idx");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->key_text(), "upper(name)");
  ASSERT_EQ(file->size(), 4u);
  EXPECT_EQ(file->RecNo(0), 3);
  EXPECT_EQ(file->Key(0), "BRAVO   ");
}

// With echo deleted and an index on name, Eval still visits deleted records, in key order: alpha
// 2, bravo 4, charlie 5, delta 1, echo 3.
TEST_F(PackCopyTest, EvalVisitsEveryRecordInIndexOrderDeletedIncluded) {
  area.GoTo(3);
  area.Delete();
  area.CreateIndex("t", "name");
  std::vector<long> visited;
  area.Eval([&] { visited.push_back(area.RecNo()); });
  EXPECT_EQ(visited, (std::vector<long>{2, 4, 5, 1, 3}));
  EXPECT_TRUE(area.Eof());
  visited.clear();
  // The second Eval starts at the top although the first left the area at Eof. The condition keeps
  // n > 2, giving 4, 5 and 3 in index order.
  area.Eval([&] { visited.push_back(area.RecNo()); }, [&] { return area.Get("n").number > 2; });
  EXPECT_EQ(visited, (std::vector<long>{4, 5, 3}));
}

// CopyTo writes the records in index order and keeps the delete flag, then leaves the area at Eof
// on record 6, one past the last.
TEST_F(PackCopyTest, CopyKeepsRecordBytesAndDeleteFlags) {
  area.GoTo(4);
  area.Delete();
  area.CreateIndex("t", "name");
  area.CopyTo("copy");
  EXPECT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 6);
  area.Close();
  WorkArea copy;
  ASSERT_TRUE(copy.Use("copy"));
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"alpha", "*bravo", "charlie", "delta", "echo"}));
  copy.Close();
  std::string source = ReadFile("t.dbf"), target = ReadFile("copy.dbf");
  EXPECT_EQ(DbfDifference(target.substr(0, 97), source.substr(0, 97)), "");
  // The copy's first record equals alpha's stored bytes, which in the source sit at record 2.
  EXPECT_EQ(target.substr(97, 13), source.substr(97 + 13, 13));  // alpha, as stored
  EXPECT_EQ(target.substr(97 + 13, 13), "*bravo      4");
  EXPECT_EQ(target[31], 1);  // copied records are not counted as written ones
}

// An earlier copy.dbf and a stray copy.dbt are replaced without error. Since t has no memo field,
// the old .dbt is removed. Once the copy is open in another area, a new CopyTo is refused and the
// held table keeps its 5 records.
TEST_F(PackCopyTest, CopyReplacesAnEarlierCopyButNotOneHeldElsewhere) {
  WriteFile("copy.dbf", "an earlier, broken copy");
  WriteFile("copy.dbt", "memo of the earlier copy");
  ScriptedErrors errors;
  area.CopyTo("copy");
  EXPECT_TRUE(errors.codes().empty());
  EXPECT_FALSE(testing_support::Exists("copy.dbt"));
  WorkArea copy;
  ASSERT_TRUE(copy.Use("copy"));
  EXPECT_EQ(copy.RecCount(), 5);
  area.CopyTo("copy");  // copy holds it now
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrTableInUse});
  EXPECT_EQ(copy.RecCount(), 5);
}

// The file's record count as its header says.
uint32_t HeaderCount(const std::string& bytes) {
  // Reads bytes 4 to 7 as a little-endian value, folding from byte 7 down, so "\x07\0\0\0" gives
  // 7.
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = (count << 8) | static_cast<unsigned char>(bytes[4 + i]);
  return count;
}

// The disk fills up while five appended records are written (room for two
// and a half): the write is reported, and the header, whose own write still
// fits, counts only the whole records the file holds; the half record is cut
// off.
TEST_F(PackCopyTest, ShortWritesRaise104AndLeaveAReadableTable) {
  // The table is reopened so that the five appends go through an opened table, with the write seam
  // in place, rather than through the one CreateTable made.
  area.Close();
  ASSERT_TRUE(area.Use("t"));
  ScriptedErrors errors;
  const off_t header_length = 97;
  // 32 bytes hold two whole 13-byte records plus 6 bytes of the third; the other two appends are
  // lost entirely.
  long budget = 13 * 2 + 6;  // for record bytes; the header's writes always fit
  SetWriteFunctionForTests([&](int fd, const void* data, size_t n) -> long {
    // The file position tells header writes from record writes: any write that starts inside the
    // first 97 bytes passes in full.
    if (::lseek(fd, 0, SEEK_CUR) < header_length) return ::write(fd, data, n);
    long stored = std::min<long>(budget, static_cast<long>(n));
    budget -= stored;
    return ::write(fd, data, static_cast<size_t>(stored));
  });
  for (int i = 0; i < 5; ++i) area.Append();
  area.Close();
  // The seam is reset before the table is opened again, so the reopen uses the plain write.
  SetWriteFunctionForTests(nullptr);
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrFileWrite});
  EXPECT_EQ(errors.errors()[0].operation, "DBCLOSEAREA");  // the records leave the window there
  std::string bytes = ReadFile("t.dbf");
  // The file holds 5 + 2 whole records; the 6 bytes of the third are cut. The two appended records
  // are blank, so their names read as empty.
  ASSERT_EQ(bytes.size(), 97u + 7 * 13);
  EXPECT_EQ(HeaderCount(bytes), 7u);
  WorkArea again;
  ASSERT_TRUE(again.Use("t"));
  EXPECT_EQ(again.RecCount(), 7);
  EXPECT_EQ(Names(again), (std::vector<std::string>{"delta", "alpha", "echo", "bravo", "charlie", "", ""}));
}

// Abort stops the run by unwinding to the process entry, which closes every
// area: what the run had written, still buffered in the table, reaches the
// file, and so does the index that followed it. The closing asks nothing.
TEST_F(PackCopyTest, AbortThenClosingKeepsWhatWasWritten) {
  // Key values are the first 8 characters of name. Closing must bring this index up to date with
  // both appended records.
  area.CreateIndex("t", "substr(name,1,8)");
  // With kAbort, the overflow raised by the second Replace throws RunStopped out of the block.
  ScriptedErrors errors(ErrorChoice::kAbort);
  EXPECT_THROW(
      {
        area.Append();
        area.Replace("name", "foxtrot");
        area.Append();
        area.Replace("name", "far too long for the field");
      },
      RunStopped);
  // Close itself must not raise anything further: the only code is the overflow.
  area.Close();
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrFieldOverflow});
  std::string bytes = ReadFile("t.dbf");
  ASSERT_EQ(bytes.size(), 97u + 7 * 13);
  EXPECT_EQ(HeaderCount(bytes), 7u);
  // Record 6 holds foxtrot padded to 8. Record 7 is blank throughout, because the overflowing
  // value was not stored.
  EXPECT_EQ(bytes.substr(97 + 5 * 13, 9), " foxtrot ");
  EXPECT_EQ(bytes.substr(97 + 6 * 13, 13), std::string(13, ' '));
  auto index = IndexFile::Read("t.idx");
  ASSERT_NE(index, nullptr);
  // The blank key sorts before alpha, so record 7 comes first and foxtrot is last, the seventh
  // entry.
  ASSERT_EQ(index->size(), 7u);
  EXPECT_EQ(index->RecNo(0), 7);  // the blank name first
  EXPECT_EQ(index->Key(6), "foxtrot ");
}

TEST(PackLarge, PackStreamsTablesLargerThanItsBuffers) {
  ScratchDir dir;
  WorkArea area;
  ASSERT_TRUE(CreateTable(area, "lines", {{"line", "c", 254}}));
  // 90,000 records of 255 bytes (1 + 254) come to about 23 MB.
  const long count = 90000;  // about 23 MB
  for (long i = 1; i <= count; ++i) {
    area.Append();
    area.Replace("line", "line " + std::to_string(i));
  }
  area.Pack();  // nothing deleted: nothing moves
  EXPECT_EQ(area.RecCount(), count);
  // Keeps only records whose number ends in 007, i.e. 7, 1007, ..., 89007: 90 records, which is
  // count / 1000.
  area.Eval([&] { area.Delete(); }, [&] { return area.RecNo() % 1000 != 7; });
  area.Pack();
  ASSERT_EQ(area.RecCount(), count / 1000);
  long n = 0;
  for (area.GoTop(); !area.Eof(); area.Skip()) {
    ++n;
    // The n-th kept record was record (n - 1)*1000 + 7, and the text it holds was written from
    // that same number.
    EXPECT_EQ(Trim(area.Get("line").text), "line " + std::to_string((n - 1) * 1000 + 7));
  }
  area.Close();
  // A one-field header is 32 + 32 + 1 = 65 bytes, followed by 90 records of 255 bytes.
  EXPECT_EQ(std::filesystem::file_size("lines.dbf"), 65u + 255u * (count / 1000));
}

TEST(CopyForeign, ForeignBaseMapCopiesRecordsAsStoredInOurLayout) {
  std::string conformance = ConformanceDir();
  ScratchDir dir;
  std::string source = ReadFile(conformance + "/foreign_base_map/tarnwick.dbf");
  std::string expected = ReadFile(conformance + "/foreign_base_map/expected/overlay.dbf");
  WriteFile("tarnwick.dbf", source);
  WorkArea area;
  ASSERT_TRUE(area.Use("tarnwick"));
  area.CopyTo("overlay");
  EXPECT_TRUE(area.Eof());
  area.Close();
  std::string copy = ReadFile("overlay.dbf");
  // 0x1a1 is 417 header bytes; each of the 8 records is 297 bytes.
  const size_t header = 0x1a1, records = 8 * 297;
  ASSERT_EQ(copy.size(), header + records);
  EXPECT_EQ(DbfDifference(copy.substr(0, header), expected.substr(0, header)), "");
  // Record bytes are copied unchanged from the same offset in the source; only the header follows
  // the expected layout.
  EXPECT_EQ(copy.substr(header), source.substr(header, records));
  EXPECT_EQ(ReadFile("tarnwick.dbf"), source);
}

// The .dbt goes along whole and the version byte 0x83 is kept. The 17-byte record (1 + 6 + 10)
// follows the 97-byte header.
TEST(CopyMemo, MemoFileGoesAlongside) {
  ScratchDir dir;
  std::string memo(1024, 'm');
  WriteFile("map.dbf", RawTable(0x83, {{"TITLE", 'C', 6, 0}, {"NOTE", 'M', 10, 0}}, {" Nature         1"}));
  WriteFile("map.dbt", memo);
  WorkArea area;
  ASSERT_TRUE(area.Use("map"));
  area.CopyTo("overlay");
  EXPECT_EQ(ReadFile("overlay.dbt"), memo);
  std::string copy = ReadFile("overlay.dbf");
  EXPECT_EQ(static_cast<unsigned char>(copy[0]), 0x83);
  EXPECT_EQ(copy.substr(97), " Nature         1");
}

// The empty memo file of a new memo table that the disk cuts short is told,
// naming it; the table is made.
TEST(CreateMemo, ShortWriteOfTheMemoFileIsToldAndTheTableIsMade) {
  ScratchDir dir;
  WorkArea area;
  ScriptedErrors errors;
  SetWriteFunctionForTests([](int fd, const void* data, size_t n) -> long {
    // The seam tells the memo file's writes by the path of their descriptor and halves each of
    // them.
    return ::write(fd, data, table_testing::HandleNameEndsWith(fd, ".dbt") ? n / 2 : n);
  });
  bool made = CreateTable(area, "notes", {{"title", "c", 6}, {"note", "m", 10}});
  SetWriteFunctionForTests(nullptr);
  // The table is still made and CreateTable returns true. The single error names notes.dbt under
  // FWRITE, and 256 bytes of the memo file reach the disk.
  EXPECT_TRUE(made);
  ASSERT_EQ(errors.codes(), std::vector<int>{kErrFileWrite});
  EXPECT_EQ(errors.errors()[0].description, "file write error: notes.dbt");
  EXPECT_EQ(errors.errors()[0].operation, "FWRITE");
  EXPECT_EQ(ReadFile("notes.dbt").size(), 256u);
}

}  // namespace
}  // namespace platform
