// The alternate file: the bytes printed lines leave in it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/low_file.h"
#include "platform/test_seams.h"
#include "test_support.h"

namespace platform {
namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;
using testing_support::WriteFile;

class AlternateFileTest : public ::testing::Test {
 protected:
  AlternateFileTest() : console_(std::make_unique<HeadlessTerminal>(25, 80)) {}
  ScratchDir dir_;
  Console console_;
};

TEST_F(AlternateFileTest, LinesWithScreenOffGoToTheFileOnly) {
  console_.SetScreenOutput(false);
  console_.alternate().SetFile("temp.txt");
  console_.alternate().SetCopying(true);
  console_.QOut("id,label");
  console_.QOut("1,\"a\"");
  console_.alternate().SetFile("");
  console_.alternate().SetCopying(false);
  EXPECT_EQ(ReadFile("temp.txt"), "\nid,label\n1,\"a\"");
  EXPECT_EQ(console_.Dump(), std::string(24, '\n'));
}

TEST_F(AlternateFileTest, LinesWithScreenOnGoToBoth) {
  console_.alternate().SetFile("Rao.txt");
  console_.alternate().SetCopying(true);
  console_.QOut(" value");
  console_.QOut("");
  console_.alternate().SetCopying(false);
  console_.alternate().SetFile("");
  EXPECT_EQ(ReadFile("Rao.txt"), "\n value\n");
  EXPECT_EQ(console_.screen().Row(1).substr(0, 7), " value ");
}

TEST_F(AlternateFileTest, EveryLineIsInTheFileAtOnce) {
  console_.alternate().SetFile("temp.txt");
  console_.alternate().SetCopying(true);
  console_.QOut("first");
  EXPECT_EQ(ReadFile("temp.txt"), "\nfirst");
  console_.QQOut(" more");
  EXPECT_EQ(ReadFile("temp.txt"), "\nfirst more");
}

TEST_F(AlternateFileTest, ClosingAddsNothing) {
  {
    Console console(std::make_unique<HeadlessTerminal>(25, 80));
    console.alternate().SetFile("out.txt");
    console.alternate().SetCopying(true);
    console.QOut("a\r");  // bytes go through unchanged, no CR of its own
  }
  EXPECT_EQ(ReadFile("out.txt"), "\na\r");
}

TEST_F(AlternateFileTest, CopyingOnlyWhileAFileIsOpen) {
  console_.alternate().SetCopying(true);
  EXPECT_FALSE(console_.alternate().copying());
  console_.QOut("lost");
  console_.alternate().SetFile("late");
  EXPECT_TRUE(console_.alternate().copying());
  console_.QOut("kept");
  console_.alternate().SetFile("");
  EXPECT_FALSE(console_.alternate().copying());
  console_.alternate().SetFile("late");  // emptied again, copying stays off
  console_.QOut("not copied");
  console_.alternate().Close();
  EXPECT_EQ(ReadFile("late.txt"), "");
}

TEST_F(AlternateFileTest, NamesAreTrimmedAndGetTxt) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"  temp  ", "temp.txt"}, {"temp.txt", "temp.txt"}, {"rao.out", "rao.out"},
      {"x.y", "x.y"},           {"sub.d/plain", "sub.d/plain.txt"},
  };
  ASSERT_EQ(::mkdir("sub.d", 0755), 0);
  for (const auto& c : cases) {
    console_.alternate().SetFile(c.name);
    console_.alternate().SetCopying(true);
    console_.QOut(c.name);
    console_.alternate().SetFile("");
    EXPECT_EQ(ReadFile(c.file), std::string("\n") + c.name) << c.name;
  }
  EXPECT_FALSE(Exists("temp.txt.txt"));
}

TEST_F(AlternateFileTest, ExistingFileIsEmptied) {
  WriteFile("temp.txt", "old contents that must go");
  console_.alternate().SetFile("temp.txt");
  EXPECT_EQ(ReadFile("temp.txt"), "");
  console_.alternate().SetCopying(true);
  console_.QOut("new");
  console_.alternate().SetFile("");
  EXPECT_EQ(ReadFile("temp.txt"), "\nnew");
}

TEST_F(AlternateFileTest, FileThatCannotBeCreatedRaises103AndStaysClosed) {
  ScriptedErrors errors(ErrorChoice::kIgnore);
  console_.alternate().SetFile("no/such/folder/temp.txt");
  ASSERT_EQ(errors.codes(), std::vector<int>{103});
  EXPECT_EQ(errors.errors()[0].kind, "TERM");
  EXPECT_FALSE(console_.alternate().is_open());
  console_.alternate().SetCopying(true);
  EXPECT_FALSE(console_.alternate().copying());
  console_.QOut("shown only");
  EXPECT_EQ(console_.screen().Row(1).substr(0, 10), "shown only");
}

TEST_F(AlternateFileTest, OpeningAnotherFileClosesTheFirst) {
  console_.alternate().SetFile("a");
  console_.alternate().SetCopying(true);
  console_.QOut("1");
  console_.alternate().SetFile("b");
  console_.QOut("2");
  console_.alternate().SetFile("");
  EXPECT_EQ(ReadFile("a.txt"), "\n1");
  EXPECT_EQ(ReadFile("b.txt"), "\n2");
}

TEST_F(AlternateFileTest, ShortWritesAreReportedNamingTheFile) {
  // A failed write and one that stores fewer bytes than asked: each raises
  // 104 naming the file; after Ignore the next line is written.
  const WriteFunction short_writes[] = {
      [](int, const void*, size_t) { return -1L; },
      [](int fd, const void* data, size_t n) { return static_cast<long>(::write(fd, data, n - 1)); },
  };
  for (const WriteFunction& write : short_writes) {
    ScriptedErrors errors(ErrorChoice::kIgnore);
    console_.alternate().SetFile("temp.txt");
    console_.alternate().SetCopying(true);
    console_.QOut("first");
    SetWriteFunctionForTests(write);
    console_.QOut("cut");
    SetWriteFunctionForTests(nullptr);
    console_.QOut("kept");
    console_.alternate().SetFile("");
    ASSERT_EQ(errors.codes(), std::vector<int>{kErrFileWrite});
    EXPECT_EQ(errors.errors()[0].description, "file write error: temp.txt");
    std::string file = ReadFile("temp.txt");
    EXPECT_EQ(file.substr(0, 6), "\nfirst");
    EXPECT_EQ(file.substr(file.size() - 5), "\nkept");
  }
}

TEST_F(AlternateFileTest, LineAndTextReachTheFileInOneWriteEach) {
  std::vector<std::string> writes;
  console_.alternate().SetFile("temp.txt");
  console_.alternate().SetCopying(true);
  SetWriteFunctionForTests([&](int, const void* data, size_t n) {
    writes.emplace_back(static_cast<const char*>(data), n);
    return static_cast<long>(n);
  });
  console_.QOut("line");
  console_.QOut("");
  SetWriteFunctionForTests(nullptr);
  EXPECT_EQ(writes, (std::vector<std::string>{"\nline", "\n"}));
}

}  // namespace
}  // namespace platform
