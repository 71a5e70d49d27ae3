#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/error_box.h"
#include "platform/low_file.h"
#include "platform/test_seams.h"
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

// The handle -1 (a failed open) and the process's own handles 0 to 2: every
// operation on them does nothing, reports nothing and closes nothing.
TEST(LowFile, MinusOneHandleDoesNothing) {
  ScratchDir dir;
  ScriptedErrors errors;
  std::string buffer = "12345";
  EXPECT_EQ(FOpen("missing"), -1);
  EXPECT_EQ(FRead(-1, buffer, 5), -1);
  EXPECT_EQ(buffer, "12345");
  EXPECT_EQ(FWrite(-1, "abc"), 0);
  int saved[3];
  for (int h = 0; h < 3; ++h) saved[h] = ::dup(h);
  for (int h : {-1, 0, 1, 2}) FClose(h);
  for (int h = 0; h < 3; ++h) {
    bool open = ::fcntl(h, F_GETFD) != -1;
    if (!open) ::dup2(saved[h], h);  // put it back for the tests after this one
    ::close(saved[h]);
    EXPECT_TRUE(open) << "FClose(" << h << ") closed it";
  }
  FErase("missing");
  EXPECT_TRUE(std::filesystem::is_empty("."));
  EXPECT_EQ(errors.codes(), std::vector<int>{});
}

TEST(LowFile, FolderExistsButDoesNotOpen) {
  ScratchDir dir;
  ASSERT_EQ(mkdir("scopus.ris", 0755), 0);
  EXPECT_TRUE(FileExists("scopus.ris"));
  EXPECT_EQ(FOpen("scopus.ris"), -1);
  EXPECT_FALSE(FileExists("SCOPUS.RIS"));  // letter case counts
}

// Entries that exist but are no regular files: a named pipe without a writer
// (an open that waits would hang here), devices that never end, each also
// through a link. Each is refused at once by the plain open, and told by the
// told one.
TEST(LowFile, OnlyRegularFilesOpen) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  ASSERT_EQ(symlink("pipe", "pipe-link"), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero-link"), 0);
  ASSERT_EQ(symlink("/dev/urandom", "urandom-link"), 0);
  const char* names[] = {"pipe", "pipe-link", "zero-link", "urandom-link", "/dev/null"};
  ScriptedErrors errors(ErrorChoice::kIgnore);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FileExists(name));
    int h = FOpen(name);
    EXPECT_EQ(h, -1);
    FClose(h);
    EXPECT_EQ(FOpenTold(name), -1);
  }
  ASSERT_EQ(errors.codes(), std::vector<int>(std::size(names), kErrFileOpen));
  EXPECT_EQ(errors.errors()[0].description, "open error: pipe");
  // A regular file through a link opens, and reads as an ordinary handle
  // that waits for its data.
  WriteFile("export.txt", "JF  - Nature\n");
  ASSERT_EQ(symlink("export.txt", "export-link"), 0);
  int h = FOpen("export-link");
  ASSERT_GE(h, 3);
  EXPECT_EQ(fcntl(h, F_GETFL) & O_NONBLOCK, 0);
  std::string buffer(20, ' ');
  EXPECT_EQ(FRead(h, buffer, 20), 13);
  FClose(h);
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
  EXPECT_EQ(errors.errors()[0].description, "file write error: out.txt");
}

TEST(LowFile, CreateReplacesALinkAndNeverWritesThroughIt) {
  ScratchDir dir;
  ASSERT_EQ(mkdir("outside", 0755), 0);
  WriteFile("outside/target", "outside bytes");
  ASSERT_EQ(symlink("outside/target", "out.txt"), 0);
  ASSERT_EQ(symlink("outside/nowhere", "dangling.txt"), 0);
  for (const char* name : {"out.txt", "dangling.txt"}) {
    int h = FCreate(name);
    ASSERT_GE(h, 3) << name;
    FWrite(h, "new");
    FClose(h);
    struct stat st;
    ASSERT_EQ(lstat(name, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(ReadFile(name), "new");
  }
  EXPECT_EQ(ReadFile("outside/target"), "outside bytes");
  EXPECT_FALSE(testing_support::Exists("outside/nowhere"));
}

TEST(LowFile, CreateFailsOnAFolderOfThatName) {
  ScratchDir dir;
  ASSERT_EQ(mkdir("overlay.txt", 0755), 0);
  EXPECT_EQ(FCreate("overlay.txt"), -1);
}

// The plain calls show nothing; the told ones raise 103 naming the file, and
// after Ignore give the same -1. Where the calls succeed nothing is raised.
TEST(LowFile, ToldOpenAndCreateNameTheFile) {
  ScratchDir dir;
  ASSERT_EQ(mkdir("folder.txt", 0755), 0);
  ScriptedErrors errors(ErrorChoice::kIgnore);
  EXPECT_EQ(FOpenTold(" folder.txt "), -1);
  EXPECT_EQ(FCreateTold("folder.txt"), -1);
  ASSERT_EQ(errors.codes(), (std::vector<int>{kErrFileOpen, kErrFileOpen}));
  EXPECT_EQ(errors.errors()[0].description, "open error: folder.txt");
  EXPECT_EQ(errors.errors()[0].operation, "FOPEN");
  EXPECT_EQ(errors.errors()[1].description, "create error: folder.txt");
  EXPECT_EQ(errors.errors()[1].operation, "FCREATE");
  int made = FCreateTold("made.txt");
  EXPECT_GE(made, 3);
  FClose(made);
  int opened = FOpenTold("made.txt");
  EXPECT_GE(opened, 3);
  FClose(opened);
  EXPECT_EQ(errors.codes().size(), 2u);
}

TEST(LowFile, FolderLockTellsAnotherHolder) {
  ScratchDir dir;
  // Another process's lock is another open file description's lock.
  int other = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  std::string problem;
  EXPECT_FALSE(LockCurrentFolder(&problem));
  EXPECT_EQ(problem, "another run is working in this folder");
  close(other);
  EXPECT_TRUE(LockCurrentFolder(&problem));
  // Now held here: another holder cannot take it.
  other = open(".", O_RDONLY | O_DIRECTORY);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

}  // namespace
}  // namespace platform
