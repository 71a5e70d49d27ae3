// Tables on a full disk: after a write that the file does not take, the
// table's record count, its window and its file agree; every record handed
// out exists; the imports go on with the records that were written, each
// loss told in a box that names the file; and a close that reports an error
// is told like a short write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

#include "platform/dbf_table.h"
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

using table_testing::CreateTable;
using testing_support::CloseFailingFor;
using testing_support::FileGrowingTo;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;
using testing_support::WriteFile;

// The file's record count as its header says.
uint32_t HeaderCount(const std::string& bytes) {
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = (count << 8) | static_cast<unsigned char>(bytes[4 + i]);
  return count;
}

// Puts the write function back however the test ends.
struct WritesLimited {
  WritesLimited(const std::string& suffix, int64_t limit) {
    SetWriteFunctionForTests(FileGrowingTo(suffix, limit));
  }
  ~WritesLimited() { SetWriteFunctionForTests(nullptr); }
};

struct ClosesFailing {
  explicit ClosesFailing(const std::string& suffix) { SetCloseFunctionForTests(CloseFailingFor(suffix)); }
  ~ClosesFailing() { SetCloseFunctionForTests(nullptr); }
};

// Records of 1,024 bytes: the engine's window of 1 MB holds 1,024 of them,
// so that 3,000 appends move it twice and write it three times.
constexpr int kWidth = 1023;
constexpr int kRecord = kWidth + 1;
constexpr int kHeader = 65;
constexpr long kAppends = 3000;

std::string Numbered(long i) {
  std::string text = "record " + std::to_string(i);
  text.resize(kWidth, ' ');
  return text;
}

struct RoomCase {
  const char* name;
  int64_t limit;  // how large lines.dbf may grow
  long kept;      // the records the table ends with
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

class AppendOnFullDisk : public ::testing::TestWithParam<RoomCase> {};

// Appends through the table layer: every number Append gives is a record
// that can be written, and the table ends with the records that reached the
// file whole, in their order, its header counting them and nothing after
// them in the file.
TEST_P(AppendOnFullDisk, TableKeepsTheRecordsTheFileTook) {
  const RoomCase& c = GetParam();
  ScratchDir dir;
  DbfCreateStatus status;
  auto table = DbfTable::Create("t.dbf", {{"LINE", 'C', kWidth, 0, 0}}, &status);
  ASSERT_NE(table, nullptr);
  int failed = 0;
  {
    WritesLimited full("/t.dbf", c.limit);
    for (long i = 1; i <= kAppends; ++i) {
      long recno = table->Append();
      ASSERT_EQ(recno, table->record_count()) << i;
      char* record = table->MutableRecord(recno);
      ASSERT_NE(record, nullptr) << i;
      std::string text = Numbered(i);
      std::memcpy(record + 1, text.data(), text.size());
      failed += table->TakeFailedWrites();
    }
    table->Flush();
    failed += table->TakeFailedWrites();
  }
  EXPECT_EQ(failed > 0, c.kept < kAppends);
  ASSERT_EQ(table->record_count(), c.kept);
  // What the table serves is what the file holds.
  for (long i = 1; i <= c.kept; ++i) {
    const char* record = table->Record(i);
    ASSERT_NE(record, nullptr) << i;
    ASSERT_EQ(std::string_view(record + 1, kWidth), Numbered(i)) << i;
  }
  EXPECT_EQ(table->Record(c.kept + 1), nullptr);
  table->Close();
  EXPECT_EQ(table->TakeFailedWrites(), 0);
  const std::string bytes = ReadFile("t.dbf");
  EXPECT_EQ(bytes.size(), static_cast<size_t>(kHeader + c.kept * kRecord));
  EXPECT_EQ(HeaderCount(bytes), static_cast<uint32_t>(c.kept));
  DbfOpenStatus opened;
  auto again = DbfTable::Open("t.dbf", &opened);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->record_count(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, AppendOnFullDisk,
    ::testing::Values(RoomCase{"HeaderOnly", kHeader, 0},
                      RoomCase{"FirstWindowCutInsideARecord", kHeader + 500 * kRecord + 300, 500},
                      RoomCase{"SecondWindowCutAtARecordsEnd", kHeader + 1500 * kRecord, 1500},
                      RoomCase{"LastWindowCut", kHeader + 2900 * kRecord + 1, 2900},
                      RoomCase{"RoomForAll", kHeader + kAppends * kRecord, kAppends}),
    [](const ::testing::TestParamInfo<RoomCase>& c) { return c.param.name; });

// Changed records whose write fails are not served from memory as if the
// file held them: the table reads back what its file holds.
TEST(TableOnFullDisk, FailedRewriteLeavesWhatTheFileHolds) {
  ScratchDir dir;
  DbfCreateStatus status;
  auto table = DbfTable::Create("t.dbf", {{"LINE", 'C', kWidth, 0, 0}}, &status);
  ASSERT_NE(table, nullptr);
  for (long i = 1; i <= kAppends; ++i) {
    std::string text = Numbered(i);
    std::memcpy(table->MutableRecord(table->Append()) + 1, text.data(), text.size());
  }
  table->Flush();
  ASSERT_EQ(table->TakeFailedWrites(), 0);
  // The records' writes fail (an I/O error); the header's go through.
  SetWriteFunctionForTests([](int fd, const void* data, size_t n) -> long {
    if (::lseek(fd, 0, SEEK_CUR) < kHeader) return ::write(fd, data, n);
    errno = EIO;
    return -1;
  });
  table->MutableRecord(2500)[0] = '*';
  table->Flush();
  SetWriteFunctionForTests(nullptr);
  EXPECT_EQ(table->TakeFailedWrites(), 1);
  EXPECT_EQ(table->record_count(), kAppends);
  EXPECT_EQ(table->Record(2500)[0], ' ');
  EXPECT_EQ(std::string_view(table->Record(2500) + 1, kWidth), Numbered(2500));
}

// A file cut short under the table (by another program) while a jump is
// under way: the record jumped to is gone, and no record past the file's end
// is served.
TEST(TableOnFullDisk, JumpPastAFileCutShortUnderTheTable) {
  ScratchDir dir;
  DbfCreateStatus status;
  auto table = DbfTable::Create("t.dbf", {{"LINE", 'C', kWidth, 0, 0}}, &status);
  ASSERT_NE(table, nullptr);
  for (long i = 1; i <= kAppends; ++i) table->Append();
  table->Flush();
  ASSERT_EQ(::truncate("t.dbf", kHeader + 1000 * kRecord), 0);
  table->MutableRecord(2999)[0] = '*';
  {
    WritesLimited full("/t.dbf", kHeader + 1000 * kRecord);
    EXPECT_EQ(table->Record(1500), nullptr);
  }
  EXPECT_EQ(table->TakeFailedWrites(), 1);
  EXPECT_EQ(table->record_count(), 1000);
  EXPECT_NE(table->Record(1000), nullptr);
}

// lines.dbf may grow to hold this many records of 255 bytes (and part of
// the next): the first window of 4,112 records fits, the second does not.
constexpr long kLinesKept = 5000;
constexpr int64_t kLinesLimit = kHeader + kLinesKept * 255 + 100;
constexpr long kExportLines = 10000;

void WriteExport(const std::string& tag, long lines, const std::string& late_tag = "") {
  std::ofstream out("temp1.txt", std::ios::binary);
  for (long i = 1; i <= lines; ++i) out << tag << "line " << i << "\r\n";
  if (!late_tag.empty()) out << late_tag << "late\r\n";
}

// The tags of the one-pass import, in the order the program gives them.
constexpr std::string_view kTags[] = {"JF  - ", "T2  - "};

// temp1.txt with kExportLines source-title lines (and `late_tag`'s line
// after them), and the empty line table "lines" open in `area`.
bool ExportAndLineTable(WorkArea& area, const std::string& late_tag = "") {
  WriteExport("T2  - ", kExportLines, late_tag);
  return CreateTable(area, "lines", {{"line", "c", 254}});
}

// The records lines.dbf holds by its header; its size must agree.
long RecordsOfLinesFile() {
  const std::string bytes = ReadFile("lines.dbf");
  if (bytes.size() < 8) {
    ADD_FAILURE() << "lines.dbf holds " << bytes.size() << " bytes";
    return 0;
  }
  const long kept = static_cast<long>(HeaderCount(bytes));
  EXPECT_EQ(bytes.size(), static_cast<size_t>(kHeader + kept * 255));
  return kept;
}

std::vector<std::string> Lines(WorkArea& area) {
  std::vector<std::string> out;
  for (area.GoTop(); !area.Eof(); area.Skip()) out.push_back(Trim(area.Get("line").text));
  return out;
}

std::vector<std::string> Expected(const std::string& tag, long n) {
  std::vector<std::string> out;
  for (long i = 1; i <= n; ++i) out.push_back(tag + "line " + std::to_string(i));
  return out;
}

// Both imports, Ignore at every box: each failed write is told naming
// lines.dbf, and the table goes on with the lines that reached the file.
TEST(ImportOnFullDisk, IgnoreGoesOnWithTheLinesWritten) {
  for (bool one_pass : {false, true}) {
    SCOPED_TRACE(one_pass ? "one pass" : "literal");
    ScratchDir dir;
    WorkArea area;
    ASSERT_TRUE(ExportAndLineTable(area));
    ScriptedErrors errors;
    {
      WritesLimited full("/lines.dbf", kLinesLimit);
      if (one_pass) {
        EXPECT_EQ(area.AppendSdfHolding("temp1.txt", kTags), 1);
      } else {
        area.AppendSdf("temp1.txt");
        EXPECT_EQ(area.RecNo(), area.RecCount());
        // The area stands on a record that exists: a field replaced there
        // stays.
        area.Replace("line", "replaced");
        EXPECT_EQ(Trim(area.Get("line").text), "replaced");
      }
      area.Close();
    }
    ASSERT_FALSE(errors.errors().empty());
    for (const RuntimeError& e : errors.errors()) {
      EXPECT_EQ(e.code, kErrFileWrite);
      EXPECT_EQ(e.description, "write error: lines.dbf");
    }
    EXPECT_EQ(errors.errors()[0].operation, "__DBAPPSDF");
    const long kept = RecordsOfLinesFile();
    ASSERT_TRUE(area.Use("lines"));
    EXPECT_EQ(kept, kLinesKept);
    EXPECT_EQ(Lines(area), Expected("T2  - ", kLinesKept));
  }
}

// The one-pass import chooses the tag on the lines the file kept, as the
// steps choose it on the records they find: journal lines that were lost do
// not make the kept source-title lines go.
TEST(ImportOnFullDisk, OnePassChoosesTheTagOnTheKeptLines) {
  ScratchDir dir;
  WorkArea area;
  ASSERT_TRUE(ExportAndLineTable(area, "JF  - "));
  ScriptedErrors errors;
  {
    WritesLimited full("/lines.dbf", kLinesLimit);
    EXPECT_EQ(area.AppendSdfHolding("temp1.txt", kTags), 1);
  }
  EXPECT_FALSE(errors.errors().empty());
  EXPECT_EQ(Lines(area), Expected("T2  - ", kLinesKept));
}

// The one-pass import gives up at a line beyond the field after its writes
// failed: those writes are of records it drops, and only the steps that run
// then tell theirs.
TEST(ImportOnFullDisk, OnePassThatGivesUpTellsNothing) {
  ScratchDir dir;
  WorkArea area;
  ASSERT_TRUE(ExportAndLineTable(area, "T2  - " + std::string(300, 'x') + " "));
  ScriptedErrors errors;
  WritesLimited full("/lines.dbf", kLinesLimit);
  EXPECT_EQ(area.AppendSdfHolding("temp1.txt", kTags), -1);
  EXPECT_EQ(errors.codes(), std::vector<int>{});
  EXPECT_EQ(area.RecCount(), 0);
  EXPECT_EQ(ReadFile("lines.dbf").size(), static_cast<size_t>(kHeader));
}

// Abort at the first box stops the run; closing the area on the way out, as
// the process entry does, leaves a table that holds what reached its file.
TEST(ImportOnFullDisk, AbortLeavesAReadableTable) {
  for (bool one_pass : {false, true}) {
    SCOPED_TRACE(one_pass ? "one pass" : "literal");
    ScratchDir dir;
    WorkArea area;
    ASSERT_TRUE(ExportAndLineTable(area));
    {
      ScriptedErrors errors(ErrorChoice::kAbort);
      WritesLimited full("/lines.dbf", kLinesLimit);
      EXPECT_THROW(one_pass ? static_cast<void>(area.AppendSdfHolding("temp1.txt", kTags))
                            : area.AppendSdf("temp1.txt"),
                   RunStopped);
      EXPECT_EQ(errors.codes(), std::vector<int>{kErrFileWrite});
      area.Close();
      EXPECT_EQ(errors.codes(), std::vector<int>{kErrFileWrite});
    }
    const long kept = RecordsOfLinesFile();
    ASSERT_TRUE(area.Use("lines"));
    EXPECT_EQ(Lines(area), Expected("T2  - ", kept));
  }
}

// `dbappend` after a window write that failed: the area stands on the new
// record, and a field replaced there is stored, not dropped.
TEST(AppendOnFullDisk, AreaStandsOnTheNewRecord) {
  ScratchDir dir;
  WorkArea area;
  ASSERT_TRUE(CreateTable(area, "t", {{"line", "c", 255, 3}}));
  ScriptedErrors errors;
  WritesLimited full("/t.dbf", 65 + 1500 * kRecord);
  for (long i = 1; i <= kAppends; ++i) {
    area.Append();
    ASSERT_FALSE(area.Eof()) << i;
    ASSERT_EQ(area.RecNo(), area.RecCount()) << i;
    area.Replace("line", "line " + std::to_string(i));
    ASSERT_EQ(Trim(area.Get("line").text), "line " + std::to_string(i)) << i;
  }
  ASSERT_FALSE(errors.errors().empty());
  EXPECT_EQ(errors.errors()[0].operation, "DBAPPEND");
  EXPECT_EQ(errors.errors()[0].description, "write error: t.dbf");
}

// Appends to a table with an index, the last of them lost when a walk in
// index order moves the window: the entries of the lost records go with
// them, so that the walk goes on and sees each record the file kept once.
// The walk reads each record, or goes to it again before the skip, as the
// journal count does.
TEST(AppendOnFullDisk, IndexFollowsTheRecordsTheFileKept) {
  struct Walk {
    const char* name;
    std::function<void(WorkArea&)> on_each;
  };
  const Walk walks[] = {
      {"reading each record", [](WorkArea& a) { a.Get("k"); }},
      {"going to each record again", [](WorkArea& a) { a.GoTo(a.RecNo()); }},
  };
  constexpr long kKept = 1500;
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    ScratchDir dir;
    WorkArea area;
    ASSERT_TRUE(CreateTable(area, "t", {{"k", "c", 8}, {"line", "c", 247, 3}}));
    area.CreateIndex("t", "k");
    ScriptedErrors errors;
    std::vector<int> visits(kAppends + 1);
    {
      WritesLimited full("/t.dbf", 97 + kKept * kRecord);
      for (long i = 1; i <= kAppends; ++i) {
        area.Append();
        ASSERT_EQ(area.RecNo(), area.RecCount());
        // Keys shared by a record that stays and one that goes: in index
        // order a lost record follows a kept one.
        area.Replace("k", std::to_string(100000 + i % 1000));
        area.Replace("line", Numbered(i));
      }
      for (area.GoTop(); !area.Eof(); area.Skip()) {
        ++visits[static_cast<size_t>(area.RecNo())];
        walk.on_each(area);
      }
    }
    EXPECT_FALSE(errors.errors().empty());
    EXPECT_EQ(area.RecCount(), kKept);
    for (long r = 1; r <= kKept; ++r) EXPECT_EQ(visits[static_cast<size_t>(r)], 1) << r;
    for (long r = kKept + 1; r <= kAppends; ++r) EXPECT_LE(visits[static_cast<size_t>(r)], 1) << r;
    EXPECT_TRUE(area.HasIndex());
    long walked = 0;
    for (area.GoTop(); !area.Eof(); area.Skip()) ++walked;
    EXPECT_EQ(walked, kKept);
    area.Close();
    // The index file written at the close has an entry for each record kept.
    auto index = IndexFile::Read("t.idx");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->size(), static_cast<size_t>(kKept));
  }
}

// The last records are lost when the area is closed: the index file
// written then has no entry of them.
TEST(AppendOnFullDisk, IndexFileWrittenAtTheCloseHasOnlyTheRecordsKept) {
  ScratchDir dir;
  WorkArea area;
  ASSERT_TRUE(CreateTable(area, "t", {{"k", "c", 8}, {"line", "c", 247, 3}}));
  area.CreateIndex("t", "k");
  ScriptedErrors errors;
  {
    WritesLimited full("/t.dbf", 97 + 1500 * kRecord);
    for (long i = 1; i <= 1800; ++i) {
      area.Append();
      area.Replace("k", std::to_string(100000 + i));
    }
    area.Close();
  }
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrFileWrite});
  EXPECT_EQ(errors.errors()[0].operation, "DBCLOSEAREA");
  auto index = IndexFile::Read("t.idx");
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->size(), 1500u);
  EXPECT_EQ(index->RecNo(1499), 1500);
}

// A close that reports an error (a network file system or a quota that
// tells a failed write only then) is told like a short write, naming the
// file; a file that was only read is closed without a word.
TEST(CloseReportingAnError, IsToldLikeAFailedWrite) {
  struct Case {
    const char* file;                    // whose close fails
    std::function<void(WorkArea&)> act;  // on the area holding "t"; closed after
    std::string boxes;                   // "" for none
  };
  const Case cases[] = {
      {"t.dbf",
       [](WorkArea& a) {
         a.GoTo(1);
         a.Replace("name", "changed");
       },
       "104 DBCLOSEAREA write error: t.dbf"},
      {"t.idx",
       [](WorkArea& a) {
         a.CreateIndex("t", "name");
         a.GoTo(1);
         a.Replace("name", "changed");
         a.Close();
       },
       "104 DBCREATEIN write error: t.idx|104 DBCLOSEAREA write error: t.idx"},
      {"copy.dbf", [](WorkArea& a) { a.CopyTo("copy"); }, "104 __DBCOPY write error: copy.dbf"},
      {"notes.dbt",
       [](WorkArea& a) { CreateTable(a, "notes", {{"title", "c", 6}, {"note", "m", 10}}); },
       "104 FWRITE file write error: notes.dbt"},
      {"copy.dbt",
       [](WorkArea& a) {
         CreateTable(a, "notes", {{"title", "c", 6}, {"note", "m", 10}});
         a.CopyTo("copy");
       },
       // Made empty with the table, then written as a copy: two files.
       "104 FWRITE file write error: copy.dbt|104 __DBCOPY write error: copy.dbt"},
      {"t.dbf",
       [](WorkArea& a) {
         a.Close();
         ASSERT_TRUE(a.Use("t"));
         a.GoTo(1);
         a.Get("name");
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    WorkArea area;
    ASSERT_TRUE(CreateTable(area, "t", {{"name", "c", 8}}));
    area.Append();
    area.Replace("name", "kept");
    area.Close();
    ASSERT_TRUE(area.Use("t"));
    ScriptedErrors errors;
    {
      ClosesFailing failing(std::string("/") + c.file);
      c.act(area);
      area.Close();
    }
    std::string boxes;
    for (const RuntimeError& e : errors.errors()) {
      if (!boxes.empty()) boxes += "|";
      boxes += std::to_string(e.code) + " " + e.operation + " " + e.description;
    }
    EXPECT_EQ(boxes, c.boxes);
  }
}

}  // namespace
}  // namespace platform
