// Reading and replacing fields: rounding, alignment, overflow (205), missing
// fields (306), the blank record after the end of the table.
#include <gtest/gtest.h>

#include "platform/error_box.h"
#include "platform/work_areas.h"
#include "table_test_support.h"
#include "test_support.h"

namespace platform {
namespace {

using table_testing::CreateTable;
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;

// Each test gets its own ScratchDir and the table "t". Its fields are a 5-wide character field, a
// 3-wide number, a 7-wide number with 4 decimals and a 5-wide number with 2.
class FieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The single Append leaves the area on record 1 with a record count of 1. Tests that skip or
    // append count from there.
    ASSERT_TRUE(CreateTable(area, "t", {{"name", "c", 5}, {"n3", "n", 3}, {"n74", "N", 7, 4}, {"n52", "n", 5, 2}}));
    area.Append();
  }
  // Declared before area, so by C++ member order the area is built after dir and destroyed before
  // it.
  ScratchDir dir;
  WorkArea area;
};

// Halves round away from zero: 2.5 stores "  3" and -2.5 stores " -3". A value that rounds to zero
// loses its sign, as with -0.4 and -0.001. In n52, 0.125 becomes " 0.13" and 99.994 becomes
// "99.99", which just fits the 5 columns.
TEST_F(FieldsTest, NumbersAreRoundedHalfAwayAndRightAligned) {
  struct Case {
    const char* field;
    double value;
    const char* stored;
    double reads;
  } cases[] = {
      {"n3", 254, "254", 254},         {"n3", 2.5, "  3", 3},
      {"n3", -2.5, " -3", -3},         {"n3", 0.4, "  0", 0},
      {"n3", -0.4, "  0", 0},          {"n3", -99, "-99", -99},
      {"n74", 0.5, " 0.5000", 0.5},    {"n74", 0.125, " 0.1250", 0.125},
      {"n74", 1, " 1.0000", 1},        {"n52", 0.125, " 0.13", 0.13},
      {"n52", -0.125, "-0.13", -0.13}, {"n52", -0.001, " 0.00", 0},
      {"n52", 99.994, "99.99", 99.99},
  };
  for (const Case& c : cases) {
    // A fresh ScriptedErrors per case, so the empty check covers only this case's replace.
    ScriptedErrors errors;
    area.Replace(c.field, c.value);
    FieldValue v = area.Get(c.field);
    EXPECT_EQ(v.text, c.stored) << c.field << " " << c.value;
    EXPECT_DOUBLE_EQ(v.number, c.reads) << c.field << " " << c.value;
    EXPECT_TRUE(errors.codes().empty()) << c.field << " " << c.value;
  }
}

// Each value is too wide once rounded and formatted. 99.995 rounds to "100.00", six characters for
// a 5-wide field. -100 needs four of three columns. 100 in n74 is "100.0000", eight of seven.
TEST_F(FieldsTest, NumberTooWideRaises205AndLeavesTheFieldBlank) {
  struct Case {
    const char* field;
    double value;
  } cases[] = {{"n3", 1000}, {"n3", -100}, {"n52", 99.995}, {"n52", 123.4}, {"n74", 100}};
  for (const Case& c : cases) {
    // Storing 1.0 first shows that the overflow blanks the field rather than leaving the old
    // value.
    area.Replace(c.field, 1.0);
    ScriptedErrors errors;
    area.Replace(c.field, c.value);
    EXPECT_EQ(errors.codes(), std::vector<int>{kErrFieldOverflow}) << c.field << " " << c.value;
    FieldValue v = area.Get(c.field);
    EXPECT_EQ(v.text, std::string(static_cast<size_t>(v.width), ' '));
    EXPECT_EQ(v.number, 0);
  }
}

// Field names are matched without regard to case. Excess made only of trailing blanks is cut
// without an error. An empty value fills the field with blanks.
TEST_F(FieldsTest, CharactersArePaddedOrCut) {
  ScriptedErrors errors;
  area.Replace("name", "ab");
  EXPECT_EQ(area.Get("NAME").text, "ab   ");
  area.Replace("Name", "abc       ");  // longer only by trailing blanks
  EXPECT_EQ(area.Get("name").text, "abc  ");
  area.Replace("name", "");
  EXPECT_EQ(area.Get("name").text, "     ");
  EXPECT_TRUE(errors.errors().empty());
}

// The value trimmed is 26 characters against a width of 5. One 205 is raised, with the message
// quoted below, and then the first five characters are stored.
TEST_F(FieldsTest, CharacterOverflowRaises205ThenStoresTheCutValue) {
  ScriptedErrors errors;
  area.Replace("name", "abcdefghijklmnopqrstuvwxyz   ");
  ASSERT_EQ(errors.codes(), std::vector<int>{kErrFieldOverflow});
  EXPECT_EQ(errors.errors()[0].description,
            "Character field overflow, loosing data;'abcdefghijklmnopqrst...' trimmed lenght=26 > "
            "C5.0 field");
  EXPECT_EQ(area.Get("name").text, "abcde");
}

// Each of the three lookups raises its own 306. Get on a missing field yields empty text and zero
// rather than a blank of some width.
TEST_F(FieldsTest, MissingFieldRaises306NamingIt) {
  ScriptedErrors errors;
  area.Replace("npubl", 3.0);
  area.Replace("weight", "x");
  FieldValue v = area.Get("title");
  ASSERT_EQ(errors.codes(), (std::vector<int>{kErrNoSuchField, kErrNoSuchField, kErrNoSuchField}));
  EXPECT_NE(errors.errors()[0].description.find("npubl"), std::string::npos);
  EXPECT_NE(errors.errors()[2].description.find("title"), std::string::npos);
  EXPECT_EQ(v.text, "");
  EXPECT_EQ(v.number, 0);
  EXPECT_FALSE(area.HasField("title"));
  EXPECT_TRUE(area.HasField("N74"));
}

// With Abort chosen at the box, the overflow leaves Replace as a RunStopped exception carrying
// exit code 2.
TEST_F(FieldsTest, AbortOnOverflowStopsTheRunWithCode2) {
  ScriptedErrors errors(ErrorChoice::kAbort);
  try {
    area.Replace("name", "much too long");
    FAIL() << "the replace went on after Abort";
  } catch (const RunStopped& stop) {
    EXPECT_EQ(stop.exit_code(), 2);
  }
}

// Skipping past the only record puts the area on the blank record: Eof, RecNo 2 (count + 1), blank
// fields, zero numbers and no deletion mark.
TEST_F(FieldsTest, BlankRecordAfterTheEnd) {
  area.Replace("name", "first");
  area.Replace("n3", 7.0);
  area.Skip();
  EXPECT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 2);
  EXPECT_EQ(area.Get("name").text, "     ");
  EXPECT_EQ(area.Get("n3").number, 0);
  EXPECT_FALSE(area.Deleted());
  area.Replace("name", "ghost");  // the blank record takes nothing
  area.Skip();
  EXPECT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 2);
  EXPECT_EQ(area.RecCount(), 1);
  // Every record number outside 1..RecCount, including 0 and negatives, lands on the same blank
  // record.
  for (long n : {0L, -1L, 2L, 99L}) {
    area.GoTo(n);
    EXPECT_TRUE(area.Eof()) << n;
    EXPECT_EQ(area.RecNo(), 2) << n;
  }
  area.GoTo(1);
  EXPECT_FALSE(area.Eof());
  EXPECT_EQ(area.Get("name").text, "first");
  EXPECT_EQ(area.Get("n3").number, 7);
}

// The deletion mark is written to the file: it is still there after Close and Use, and it touches
// only record 2.
TEST_F(FieldsTest, NewRecordIsBlankAndDeleteMarksIt) {
  area.Append();
  EXPECT_EQ(area.RecNo(), 2);
  EXPECT_EQ(area.Get("n74").text, "       ");
  EXPECT_EQ(area.Get("n74").number, 0);
  EXPECT_FALSE(area.Deleted());
  area.Delete();
  EXPECT_TRUE(area.Deleted());
  area.Close();
  ASSERT_TRUE(area.Use("t"));
  area.GoTo(2);
  EXPECT_TRUE(area.Deleted());
  area.GoTo(1);
  EXPECT_FALSE(area.Deleted());
}

// With no table, moves are silent, Eof holds and both counts are 0. Only CopyTo raises 430, and it
// creates no file.
TEST(WorkAreaWithoutTable, MovesDoNothingAndOperationsReport430) {
  ScratchDir dir;
  ScriptedErrors errors;
  WorkArea area;
  area.GoTop();
  area.Skip();
  area.GoTo(1);
  EXPECT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 0);
  EXPECT_EQ(area.RecCount(), 0);
  EXPECT_TRUE(errors.codes().empty());
  area.CopyTo("overlay");
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrNoTable});
  EXPECT_FALSE(testing_support::Exists("overlay.dbf"));
}

// Select switches the current area, and each area keeps its own table and pointer. Area 2 stays on
// record 1 of 2 while area 1 gets a new table. The alias is the table name in upper case.
TEST(WorkAreas, EachAreaKeepsItsTableAndPointer) {
  ScratchDir dir;
  WorkAreas areas;
  EXPECT_EQ(areas.selected(), 1);
  ASSERT_TRUE(CreateTable(areas.Select(2), "lines", {{"line", "c", 10}}));
  areas.Current().Append();
  areas.Current().Append();
  areas.Current().GoTo(1);
  ASSERT_TRUE(CreateTable(areas.Select(1), "journals", {{"so", "c", 10}}));
  EXPECT_EQ(areas.selected(), 1);
  EXPECT_EQ(areas.Area(2).RecNo(), 1);
  EXPECT_EQ(areas.Area(2).RecCount(), 2);
  EXPECT_EQ(areas.Area(2).alias(), "LINES");
  EXPECT_EQ(areas.Area(1).RecCount(), 0);
  EXPECT_TRUE(areas.Area(1).Eof());
  areas.CloseAll();
  EXPECT_FALSE(areas.Area(2).Used());
}

}  // namespace
}  // namespace platform
