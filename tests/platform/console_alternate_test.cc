// The alternate file: the bytes printed lines leave in it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/low_file.h"
#include "platform/test_seams.h"
#include "filming_terminal.h"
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

// A close that reports an error (the last lines did not reach the file) is
// told like a line that did not fit; the file is closed once all the same.
TEST_F(AlternateFileTest, CloseReportingAnErrorIsTold) {
  ScriptedErrors errors;
  console_.SetScreenOutput(false);
  console_.alternate().SetFile("temp.txt");
  console_.alternate().SetCopying(true);
  console_.QOut("line");
  SetCloseFunctionForTests(testing_support::CloseFailingFor("/temp.txt"));
  console_.alternate().SetFile("");
  console_.alternate().Close();
  SetCloseFunctionForTests(nullptr);
  ASSERT_EQ(errors.codes(), std::vector<int>{kErrFileWrite});
  EXPECT_EQ(errors.errors()[0].description, "file write error: temp.txt");
  EXPECT_FALSE(console_.alternate().is_open());
  EXPECT_EQ(ReadFile("temp.txt"), "\nline");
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

TEST_F(AlternateFileTest, EveryLineIsInTheFileBeforeAnythingCanBeSeenOrAnswered) {
  // The lines printed with the screen off wait in a buffer; whatever the
  // user could see or answer next finds all of them in the file.
  struct Case {
    const char* what;
    std::function<void(Console&)> action;
  };
  const Case cases[] = {
      {"text at a row and column", [](Console& c) { c.SayAt(3, 0, "x"); }},
      {"clearing", [](Console& c) { c.Clear(); }},
      {"a region blanked", [](Console& c) { c.BlankRegion(1, 1, 1, 10); }},
      {"the cursor moved", [](Console& c) { c.SetPos(2, 2); }},
      {"a shown line", [](Console& c) {
         c.SetScreenOutput(true);
         c.QOut("shown");
       }},
      {"a wait", [](Console& c) { c.Wait(); }},
      {"a key read", [](Console& c) { c.InKey(); }},
      {"a field read", [](Console& c) {
         std::string value = "ab";
         c.ReadField(5, 5, value);
       }},
      {"an error box", [](Console& c) { c.ShowErrorBox({"DBF", 306, "no such field", "REPLACE", ""}); }},
      {"the end of the console", [](Console& c) { c.Shutdown(); }},
      {"another file", [](Console& c) { c.alternate().SetFile("other.txt"); }},
      {"closing", [](Console& c) { c.alternate().Close(); }},
  };
  for (const Case& c : cases) {
    auto terminal = std::make_unique<HeadlessTerminal>(25, 80);
    terminal->PushKeys({"Escape", "Y", "Return"});
    Console console(std::move(terminal));
    console.SetScreenOutput(false);
    console.alternate().SetFile("temp.txt");
    console.alternate().SetCopying(true);
    console.QOut("first");
    console.QQOut(" more");
    console.QOut("last");
    EXPECT_EQ(ReadFile("temp.txt"), "") << c.what << ": the lines should wait in the buffer";
    c.action(console);
    std::string file = ReadFile("temp.txt");
    EXPECT_EQ(file.substr(0, 16), "\nfirst more\nlast") << c.what;
    console.alternate().Close();
  }
}

TEST_F(AlternateFileTest, ShownLinesAreWrittenOneByOneHiddenLinesInLargeWrites) {
  std::vector<std::string> writes;
  console_.alternate().SetFile("temp.txt");
  console_.alternate().SetCopying(true);
  SetWriteFunctionForTests([&](int, const void* data, size_t n) {
    writes.emplace_back(static_cast<const char*>(data), n);
    return static_cast<long>(n);
  });
  console_.QOut("line");
  console_.QOut("");
  EXPECT_EQ(writes, (std::vector<std::string>{"\nline", "\n"}));

  writes.clear();
  console_.SetScreenOutput(false);
  std::string all;
  for (int i = 0; i < 3000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(i % 50, 'x');
    console_.QOut(line);
    all += "\n" + line;
  }
  console_.alternate().Close();
  SetWriteFunctionForTests(nullptr);
  std::string joined;
  for (const std::string& w : writes) {
    EXPECT_LE(w.size(), AlternateFile::kBufferBytes);
    joined += w;
  }
  EXPECT_EQ(joined, all);
  EXPECT_EQ(writes.size(), all.size() / AlternateFile::kBufferBytes + 1);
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
    console_.alternate().Flush();
    SetWriteFunctionForTests(write);
    console_.QOut("cut");
    console_.alternate().Flush();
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

// A file system with room for `room` more bytes: a write stores what fits,
// and one that can store nothing fails.
WriteFunction FileSystemWithRoom(size_t room) {
  auto left = std::make_shared<size_t>(room);
  return [left](int fd, const void* data, size_t n) -> long {
    const size_t fits = std::min(n, *left);
    if (fits == 0) return -1;
    *left -= fits;
    return static_cast<long>(::write(fd, data, fits));
  };
}

// Prints `lines` into "temp.txt" on a file system with `room` bytes, with
// the screen off (buffered) or on (each line written when printed, as an
// unbuffered file is); returns the boxes' texts and the file.
std::pair<std::vector<std::string>, std::string> PrintOnFullFileSystem(
    const std::vector<std::string>& lines, size_t room, bool screen_output) {
  ScriptedErrors errors(ErrorChoice::kIgnore);
  Console console(std::make_unique<HeadlessTerminal>(25, 80));
  console.SetScreenOutput(screen_output);
  console.alternate().SetFile("temp.txt");
  console.alternate().SetCopying(true);
  SetWriteFunctionForTests(FileSystemWithRoom(room));
  for (const std::string& line : lines) console.QOut(line);
  console.alternate().SetFile("");
  SetWriteFunctionForTests(nullptr);
  std::vector<std::string> boxes;
  for (const RuntimeError& e : errors.errors()) {
    boxes.push_back(std::to_string(e.code) + " " + e.operation + " " + e.description);
  }
  return {boxes, ReadFile("temp.txt")};
}

TEST_F(AlternateFileTest, FullFileSystemGivesTheBoxesOfLinesWrittenOneByOne) {
  // Enough lines for several buffers; the room ends at the start, inside a
  // line, exactly at a line's end, in a later buffer, at the last byte and
  // past the end.
  std::vector<std::string> lines;
  std::string all;
  for (int i = 0; i < 4000; ++i) {
    lines.push_back(std::to_string(i) + ",\"Journal " + std::string(i % 37, 'j') + "\"");
    all += "\n" + lines.back();
  }
  std::vector<size_t> line_ends;
  for (size_t end = 0, i = 0; i < lines.size(); ++i) line_ends.push_back(end += lines[i].size() + 1);
  const size_t rooms[] = {0, 1, 3, line_ends[2], line_ends[2] + 1, AlternateFile::kBufferBytes - 1,
                          AlternateFile::kBufferBytes + 7, line_ends[3000], all.size() - 1, all.size(),
                          all.size() + 10};
  for (size_t room : rooms) {
    auto [boxes, file] = PrintOnFullFileSystem(lines, room, false);
    // Every line that does not fit whole raises its box, naming the file.
    size_t cut = 0;
    for (size_t end : line_ends) cut += end > room;
    EXPECT_EQ(boxes, std::vector<std::string>(cut, "104 QOUT file write error: temp.txt")) << room;
    EXPECT_EQ(file, all.substr(0, room)) << room;
    // The same as the lines written one by one.
    EXPECT_EQ(std::make_pair(boxes, file), PrintOnFullFileSystem(lines, room, true)) << room;
  }
}

TEST_F(AlternateFileTest, AbortAtTheFirstLineThatDoesNotFitLeavesWhatFitted) {
  std::string all;
  for (int i = 0; i < 10000; ++i) all += "\nline " + std::to_string(i);
  const size_t room = AlternateFile::kBufferBytes + 5;  // in the second buffer
  ASSERT_GT(all.size(), room + 100);
  {
    ScriptedErrors errors(ErrorChoice::kAbort);
    console_.SetScreenOutput(false);
    console_.alternate().SetFile("temp.txt");
    console_.alternate().SetCopying(true);
    SetWriteFunctionForTests(FileSystemWithRoom(room));
    int stopped_with = -1;
    try {
      for (int i = 0; i < 10000; ++i) console_.QOut("line " + std::to_string(i));
      console_.alternate().Close();
    } catch (const RunStopped& stop) {
      stopped_with = stop.exit_code();
    }
    EXPECT_EQ(stopped_with, 2);
    EXPECT_EQ(errors.codes(), std::vector<int>{kErrFileWrite});
    // The process entry closes the file on its way out: the lines after the
    // one that did not fit are not written then either.
    SetWriteFunctionForTests(nullptr);
    console_.alternate().Close();
  }
  EXPECT_EQ(ReadFile("temp.txt"), all.substr(0, room));
}

TEST_F(AlternateFileTest, LineBoxesComeBeforeTheBoxOfALaterError) {
  // Lines waiting in the buffer were printed before the error: the box of
  // the line that does not fit shows first.
  auto terminal = std::make_unique<FilmingTerminal>();
  terminal->PushKeys({"Escape", "Y", "Escape", "Y"});
  FilmingTerminal* film = terminal.get();
  Console console(std::move(terminal));
  ErrorHandler previous = SetErrorHandler([&](const RuntimeError& e) { return console.ShowErrorBox(e); });
  console.SetScreenOutput(false);
  console.alternate().SetFile("temp.txt");
  console.alternate().SetCopying(true);
  SetWriteFunctionForTests(FileSystemWithRoom(4));
  console.QOut("one");
  console.QOut("two");
  RaiseError({"DBF", kErrFieldOverflow, "data width error", "REPLACE", ""});
  SetWriteFunctionForTests(nullptr);
  SetErrorHandler(previous);
  EXPECT_EQ(film->pending_keys(), 0u);
  const long line_box = film->FirstWith("file write error: temp.txt");
  const long later_box = film->FirstWith("data width error");
  ASSERT_GE(line_box, 0);
  ASSERT_GE(later_box, 0);
  EXPECT_LT(line_box, later_box);
  EXPECT_EQ(ReadFile("temp.txt"), "\none");
}

}  // namespace
}  // namespace platform
