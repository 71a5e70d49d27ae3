// How the engine buffers records: changes made while jumping around a table
// (a walk in index order, go-to) reach the file, whether the table is small
// enough to be held whole or larger than the memory set aside for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/text.h"
#include "platform/work_areas.h"
#include "table_test_support.h"
#include "test_support.h"

namespace platform {
namespace {

using table_testing::CreateTable;
using testing_support::ScratchDir;

// A key that puts the records in an order unrelated to their numbers.
std::string Scrambled(long i) {
  uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
  char text[9];
  std::snprintf(text, sizeof text, "%08x", h);
  return text;
}

struct Case {
  const char* name;
  long count;  // records of 250 bytes
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class JumpTest : public ::testing::TestWithParam<Case> {};

TEST_P(JumpTest, ChangesMadeInIndexOrderReachTheFile) {
  ScratchDir dir;
  const long count = GetParam().count;
  {
    WorkArea area;
    ASSERT_TRUE(CreateTable(area, "big", {{"k", "c", 8}, {"line", "c", 241}}));
    for (long i = 1; i <= count; ++i) {
      area.Append();
      area.Replace("k", Scrambled(i));
      area.Replace("line", "line " + std::to_string(i));
    }
    area.CreateIndex("big", "k");
    ASSERT_TRUE(area.HasIndex());
    long visited = 0;
    for (area.GoTop(); !area.Eof(); area.Skip()) {
      long i = area.RecNo();
      ++visited;
      ASSERT_EQ(Trim(area.Get("line").text), "line " + std::to_string(i));
      if (i % 3 == 0) area.Delete();
      if (i % 5 == 0) area.Replace("line", "changed " + std::to_string(i));
    }
    EXPECT_EQ(visited, count);
    // A go-to into the middle sees the change made there.
    const long middle = count / 10 * 5;
    area.GoTo(middle);
    EXPECT_EQ(Trim(area.Get("line").text), "changed " + std::to_string(middle));
    area.Close();
  }
  WorkArea area;
  ASSERT_TRUE(area.Use("big"));
  ASSERT_EQ(area.RecCount(), count);
  long i = 0;
  for (area.GoTop(); !area.Eof(); area.Skip()) {
    ++i;
    ASSERT_EQ(area.RecNo(), i);
    EXPECT_EQ(area.Deleted(), i % 3 == 0) << i;
    std::string expected = (i % 5 == 0 ? "changed " : "line ") + std::to_string(i);
    ASSERT_EQ(Trim(area.Get("line").text), expected);
    ASSERT_EQ(area.Get("k").text, Scrambled(i));
  }
  EXPECT_EQ(i, count);
  area.Pack();
  EXPECT_EQ(area.RecCount(), count - count / 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JumpTest,
                         ::testing::Values(Case{"HeldWhole", 3000},
                                           Case{"HeldWholeInLargePages", 40000},
                                           Case{"LargerThanItsMemory", 140000}),
                         [](const ::testing::TestParamInfo<Case>& c) { return c.param.name; });

}  // namespace
}  // namespace platform
