#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/error_box.h"
#include "platform/low_file.h"
#include "test_support.h"

namespace platform {
namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;
using testing_support::WriteFile;

TEST(LowFile, ReadsInPlaceKeepingLength) {
  ScratchDir dir;
  WriteFile("in.txt", "abc");
  int h = FOpen("in.txt");
  ASSERT_GE(h, 3);
  std::string buffer(10, ' ');
  EXPECT_EQ(FRead(h, buffer, 10), 3);
  EXPECT_EQ(buffer, "abc       ");
  EXPECT_EQ(FRead(h, buffer, 10), 0);
  FClose(h);
}

TEST(LowFile, MinusOneHandleDoesNothing) {
  ScratchDir dir;
  std::string buffer(5, ' ');
  EXPECT_EQ(FOpen("missing"), -1);
  EXPECT_EQ(FRead(-1, buffer, 5), -1);
  EXPECT_EQ(FWrite(-1, "abc"), 0);
  FClose(-1);
  FErase("missing");  // nothing happens
}

TEST(LowFile, FolderExistsButDoesNotOpen) {
  ScratchDir dir;
  ASSERT_EQ(mkdir("scopus.ris", 0755), 0);
  EXPECT_TRUE(FileExists("scopus.ris"));
  EXPECT_EQ(FOpen("scopus.ris"), -1);
  EXPECT_FALSE(FileExists("SCOPUS.RIS"));  // letter case counts
}

TEST(LowFile, WritesPrefixAndCreateEmpties) {
  ScratchDir dir;
  WriteFile("out.txt", "old content that is long");
  int h = FCreate("out.txt");
  ASSERT_GE(h, 3);
  EXPECT_EQ(FWrite(h, "hello", 3), 3);
  EXPECT_EQ(FWrite(h, "!!", 99), 2);
  EXPECT_EQ(FWrite(h, "zz", 0), 0);
  FClose(h);
  EXPECT_EQ(ReadFile("out.txt"), "hel!!");
}

TEST(LowFile, ShortWriteRaises104) {
  ScratchDir dir;
  ScriptedErrors errors;
  SetWriteFunctionForTests([](int, const void*, size_t n) { return static_cast<long>(n / 2); });
  int h = FCreate("out.txt");
  FWrite(h, "abcd");
  SetWriteFunctionForTests(nullptr);
  FClose(h);
  EXPECT_EQ(errors.codes(), std::vector<int>{kErrFileWrite});
}

}  // namespace
}  // namespace platform
