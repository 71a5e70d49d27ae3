// Indexes: entry order, seek, skipping in index order, and the failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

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
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;

// Record n holds titles[n-1]. The titles mix case and include an empty title, a leading blank, a
// tab and bytes above 127, so byte order and ties show in the walks.
class IndexTest : public ::testing::Test {
 protected:
  // Record numbers 1 to 10 hold these titles.
  const std::vector<std::string> titles = {
      "Nature Reviews", "nature", "Nature", "NATURE", "", "Science", "Nature", " Leading",
      "\xc3\x96kologie", "Nature\tTab"};

  void SetUp() override {
    ASSERT_TRUE(CreateTable(area, "journals", {{"so", "c", 210}, {"number", "c", 8}}));
    for (const std::string& t : titles) {
      area.Append();
      area.Replace("so", t);
    }
  }
  // The cap of 100 ends a walk that never reaches Eof, so a broken skip fails the test instead of
  // hanging it.
  std::vector<long> Walk() {
    std::vector<long> order;
    for (area.GoTop(); !area.Eof() && order.size() < 100; area.Skip()) order.push_back(area.RecNo());
    return order;
  }

  ScratchDir dir;
  WorkArea area;
};

// Keys compare as unsigned bytes, and equal keys go by record number. Record 7 is deleted first to
// show that deletion does not drop its entry.
TEST_F(IndexTest, EntriesFollowUnsignedBytesThenRecordNumber) {
  area.GoTo(7);
  area.Delete();  // deleted records keep their entries
  area.CreateIndex("so", "substr(so,1,100)");
  ASSERT_TRUE(area.HasIndex());
  EXPECT_EQ(area.IndexKeyLength(), 100);
  EXPECT_EQ(area.RecNo(), 5);  // on the first entry
  // Blanks first, then " Leading", "NATURE", "Nature\tTab" (the tab sorts
  // below the blank that pads "Nature"), "Nature" (3, then 7), "Nature
  // Reviews", "Science", "nature" and the byte above 127 last.
  EXPECT_EQ(Walk(), (std::vector<long>{5, 8, 4, 10, 3, 7, 1, 6, 2, 9}));
  // At the end of the walk the area stands on record 11, one past the count of 10.
  EXPECT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 11);

  // CreateIndex writes the file as "so.idx" under the name it was given. Entry 1 (the second) is
  // record 8, with its key padded to the 100-byte key length.
  auto file = IndexFile::Read("so.idx");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->key_text(), "substr(so,1,100)");
  EXPECT_EQ(file->key_length(), 100);
  ASSERT_EQ(file->size(), 10u);
  EXPECT_EQ(file->RecNo(1), 8);
  EXPECT_EQ(file->Key(1), " Leading" + std::string(92, ' '));
}

// Seek matches its text as a prefix of the key. "Nature" finds record 10 before 3 because the tab
// sorts below the padding blank. Text longer than the key counts only up to the key length, so
// "Science" plus 93 blanks matches record 6. A miss leaves Eof with RecNo 11.
TEST_F(IndexTest, SeekTakesTheFirstEntryWithThePrefix) {
  area.CreateIndex("so", "substr(so,1,100)");
  struct Case {
    std::string text;
    bool found;
    long recno;
  } cases[] = {
      {"Nature", true, 10},  // "Nature\tTab" is the smallest key beginning so
      {"Nature ", true, 3},
      {"Nature R", true, 1},
      {"NATURE", true, 4},
      {"Science" + std::string(93, ' ') + "beyond the key", true, 6},
      {"", true, 5},
      {"nate", false, 11},
      {"nat", true, 2},
      {"Zoology", false, 11},
      {"\xc3", true, 9},
  };
  for (const Case& c : cases) {
    // Starting each case from record 2 shows that a failed seek moves the area to the end.
    area.GoTo(2);
    EXPECT_EQ(area.Seek(c.text), c.found) << c.text;
    EXPECT_EQ(area.Found(), c.found) << c.text;
    EXPECT_EQ(area.RecNo(), c.recno) << c.text;
    EXPECT_EQ(area.Eof(), !c.found) << c.text;
  }
}

// Under UPPER, records 2, 3, 4 and 7 share one key, so the seek finds the lowest, 2, and skips go
// on by record number. Bytes above 127 pass through unchanged.
TEST_F(IndexTest, UpperCaseKeyFindsAllCasesAtTheLowestRecord) {
  area.CreateIndex("so3", "UPPER(SubStr(so, 1, 100))");
  EXPECT_TRUE(area.Seek("NATURE "));
  EXPECT_EQ(area.RecNo(), 2);  // nature, NATURE, Nature share a key
  area.Skip();
  EXPECT_EQ(area.RecNo(), 3);
  area.Skip();
  EXPECT_EQ(area.RecNo(), 4);
  area.Skip();
  EXPECT_EQ(area.RecNo(), 7);
  EXPECT_TRUE(area.Seek("\xc3\x96KOLOGIE"));  // only a to z change case
}

// Skip goes on from the entry of the record gone to. From 7 (after 3) it reaches 1. From 3 it
// reaches 7. From the last entry, 9, it reaches Eof and stays there.
TEST_F(IndexTest, SkipAfterGoToGoesOnFromTheRecordGoneTo) {
  area.CreateIndex("so", "substr(so,1,100)");
  area.GoTo(7);
  area.Skip();
  EXPECT_EQ(area.RecNo(), 1);
  area.GoTo(3);
  area.Skip();
  EXPECT_EQ(area.RecNo(), 7);
  area.GoTo(9);  // the last entry
  area.Skip();
  EXPECT_TRUE(area.Eof());
  area.Skip();
  EXPECT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 11);
}

// Replacing a key field moves the record's entry. "AAA" sorts after " Leading" because the blank
// is below 'A'. Changing a field outside the key moves nothing. Appended record 11 is indexed as
// soon as it is replaced.
TEST_F(IndexTest, ChangedKeysAndNewRecordsKeepTheOrder) {
  area.CreateIndex("so", "substr(so,1,100)");
  area.GoTo(6);
  area.Replace("so", "AAA");  // Science moves to the front (after blanks)
  area.Replace("number", "1");  // not in the key: nothing moves
  area.Append();
  area.Replace("so", "Zoology");
  EXPECT_EQ(Walk(), (std::vector<long>{5, 8, 6, 4, 10, 3, 7, 1, 11, 2, 9}));
  area.Close();
  auto file = IndexFile::Read("so.idx");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), 11u);
  // IndexFile positions count from 0, so position 2 is the third entry in the walk, record 6.
  EXPECT_EQ(file->RecNo(2), 6);
}

// The key asks for 100 bytes but the field has only 80, so the key length is 80. The 90-byte seek
// text is compared up to 80 bytes and still matches.
TEST_F(IndexTest, KeyNarrowerThanItsTextUsesTheFieldWidth) {
  WorkArea map;
  ASSERT_TRUE(CreateTable(map, "overlay", {{"title", "c", 80}}));
  map.Append();
  map.Replace("title", std::string(79, 'a') + "b");
  map.CreateIndex("so3", "upper(substr(title,1,100))");
  EXPECT_EQ(map.IndexKeyLength(), 80);
  EXPECT_TRUE(map.Seek(std::string(79, 'A') + "B" + std::string(10, 'Z')));
  EXPECT_EQ(map.RecNo(), 1);
}

// On an empty table the key length still comes from the field width (20). The area is at Eof right
// after indexing, and even an empty seek text fails.
TEST_F(IndexTest, EmptyTableIndexIsAtTheEnd) {
  WorkArea empty;
  ASSERT_TRUE(CreateTable(empty, "empty", {{"so", "c", 20}}));
  empty.CreateIndex("e", "substr(so,1,100)");
  EXPECT_EQ(empty.IndexKeyLength(), 20);
  EXPECT_TRUE(empty.Eof());
  EXPECT_FALSE(empty.Seek(""));
  EXPECT_TRUE(empty.Eof());
}

// Without an index, Seek raises 415 and both it and Found report false.
TEST_F(IndexTest, SeekWithoutIndexRaises415AndFindsNothing) {
  ScriptedErrors errors;
  area.GoTo(3);
  EXPECT_FALSE(area.Seek("Nature"));
  EXPECT_FALSE(area.Found());
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrNoIndex});
}

// A directory named so.idx stops the file from being created. Only warning 902 is counted, no box
// is raised, and no index is left. The area is then on record 11, the blank record, yet Eof is
// false until a Skip.
TEST_F(IndexTest, IndexFileThatCannotBeCreatedGivesWarning902) {
  ASSERT_EQ(mkdir("so.idx", 0755), 0);  // a folder of that name
  int before = WarningCount(kWarnIndexCreate);
  ScriptedErrors errors;
  area.CreateIndex("so", "substr(so,1,100)");
  EXPECT_EQ(WarningCount(kWarnIndexCreate), before + 1);
  EXPECT_TRUE(errors.codes().empty());
  EXPECT_FALSE(area.HasIndex());
  EXPECT_EQ(area.IndexKeyLength(), 0);
  EXPECT_FALSE(area.Eof());  // on the blank record, yet not at the end
  EXPECT_EQ(area.RecNo(), 11);
  EXPECT_EQ(Trim(area.Get("so").text), "");
  area.Skip();
  EXPECT_TRUE(area.Eof());
  EXPECT_FALSE(area.Seek("Nature"));
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrNoIndex});
}

// A key naming an unknown field raises 306. Any other key that cannot be parsed, including an
// empty one, raises 1449. A failed key leaves no index, and a later plain field key (matched
// regardless of case) takes the field's width.
TEST_F(IndexTest, KeyTextsThatCannotBeEvaluatedRaiseAnError) {
  struct Case {
    const char* key;
    int code;
  } cases[] = {
      {"substr(title,1,100)", kErrNoSuchField},
      {"upper(nosuch)", kErrNoSuchField},
      {"frobnicate(so)", 1449},
      {"substr(so,1", 1449},
      {"so + number", 1449},
      {"", 1449},
  };
  for (const Case& c : cases) {
    ScriptedErrors errors;
    area.CreateIndex("bad", c.key);
    EXPECT_EQ(errors.codes(), std::vector<int>{c.code}) << c.key;
    EXPECT_FALSE(area.HasIndex()) << c.key;
  }
  area.CreateIndex("good", "So");
  EXPECT_EQ(area.IndexKeyLength(), 210);
}

TEST_F(IndexTest, ShortWriteOfTheIndexRaises104) {
  ScriptedErrors errors;
  // Every write reports half its bytes, so the short write raises 104 as the first box.
  SetWriteFunctionForTests([](int, const void*, size_t n) { return static_cast<long>(n / 2); });
  area.CreateIndex("so", "substr(so,1,100)");
  SetWriteFunctionForTests(nullptr);
  EXPECT_EQ(errors.codes().front(), kErrFileWrite);
}

// Every operation that writes the index file names itself when the file
// does not take the bytes: the box tells what the user was doing.
TEST_F(IndexTest, FailedIndexWriteNamesTheOperationThatWroteIt) {
  struct Case {
    const char* operation;
    std::function<void(WorkArea&)> before;  // runs with writes working
    std::function<void(WorkArea&)> act;     // its index writes fail
  };
  // Each case reopens journals and runs before with writes working. Then only act meets half
  // writes on .idx handles. The single 104 names so.idx and the operation that wrote it.
  const Case cases[] = {
      {"DBCREATEIN", [](WorkArea&) {}, [](WorkArea& a) { a.CreateIndex("so", "substr(so,1,100)"); }},
      {"__DBPACK", [](WorkArea& a) { a.CreateIndex("so", "substr(so,1,100)"); }, [](WorkArea& a) { a.Pack(); }},
      {"DBCLOSEAREA",
       [](WorkArea& a) {
         // The index is changed by the replace, so the Close in act has entries to write.
         a.CreateIndex("so", "substr(so,1,100)");
         a.GoTo(3);
         a.Replace("so", "AAA");
       },
       [](WorkArea& a) { a.Close(); }},
  };
  for (const Case& c : cases) {
    // The previous case's area.Close at the loop end leaves the area empty, so the table is opened
    // again here.
    ASSERT_TRUE(area.Use("journals"));
    c.before(area);
    ScriptedErrors errors;
    SetWriteFunctionForTests([](int fd, const void* data, size_t n) -> long {
      // Only handles whose name ends in ".idx" get half their bytes. Table writes go through
      // whole, so only the index can raise the error.
      return ::write(fd, data, table_testing::HandleNameEndsWith(fd, ".idx") ? n / 2 : n);
    });
    c.act(area);
    SetWriteFunctionForTests(nullptr);
    ASSERT_EQ(errors.codes(), std::vector<int>{kErrFileWrite}) << c.operation;
    EXPECT_EQ(errors.errors()[0].description, "write error: so.idx") << c.operation;
    EXPECT_EQ(errors.errors()[0].operation, c.operation);
    area.Close();
  }
}

}  // namespace
}  // namespace platform
