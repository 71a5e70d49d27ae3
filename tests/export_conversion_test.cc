/*
 * ConvertExport copies the export scopus.ris into temp1.txt, and these cases pin down what the
 * copy keeps. UTF-16 text in either byte order comes out as one byte per character, behind its
 * byte order mark. NUL bytes vanish. Blanks ending the file go only when its last 100-byte block
 * is partial. An export that is no regular file raises one open error and, after Ignore, leaves an
 * empty copy; a copy that cannot be created raises one as well.
 */
#include <gtest/gtest.h>

#include "program_support.h"
#include "test_support.h"

namespace {

using testing_support::HeadlessRun;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// Builds UTF-16 test input from single-byte text by putting a zero byte after each byte
// (little-endian) or before it, behind the matching byte order mark; "AB" little-endian gives FF
// FE 41 00 42 00.
std::string Utf16(const std::string& latin1, bool little_endian) {
  std::string out = little_endian ? std::string("\xff\xfe") : std::string("\xfe\xff");
  for (char c : latin1) {
    if (little_endian) {
      out += c;
      out += '\0';
    } else {
      out += '\0';
      out += c;
    }
  }
  return out;
}

struct ConversionCase {
  const char* about;
  std::string export_bytes;
  std::string expected;
};

TEST(ExportConversion, CopiesWithoutNulBytes) {
  // The 95 bytes plus the five of the tag make exactly 100, so the blank after the hyphen opens
  // the second block.
  const std::string hundred = std::string(95, 'a') + "JF  -";  // a tag split by the block edge
  const ConversionCase cases[] = {
      {"empty export", "", ""},
      {"utf-8 with bom passes through", "\xef\xbb\xbfJF  - Nature\n", "\xef\xbb\xbfJF  - Nature\n"},
      {"utf-16 le", Utf16("JF  - Nature\r\n", true), "\xff\xfeJF  - Nature\r\n"},
      {"utf-16 be", Utf16("JF  - Nature\n", false), "\xfe\xffJF  - Nature\n"},
      {"trailing blanks of the last block go", "JF  - A\n   ", "JF  - A\n"},
      {"blanks before a final line feed stay", "JF  - A   \n", "JF  - A   \n"},
      {"blanks followed only by NULs go", std::string("ab  \0\0", 6), "ab"},
      {"a full block keeps its blanks", std::string(98, 'x') + "  ", std::string(98, 'x') + "  "},
      {"a tag across the block edge arrives whole", hundred + " Nature\n", hundred + " Nature\n"},
      {"high bytes unchanged", "\x80\xff\xe9", "\x80\xff\xe9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    ScratchDir dir;
    WriteFile("scopus.ris", c.export_bytes);
    // 500 bytes is longer than every expected copy, so an exact match shows the copy is cut to its
    // own length rather than written over the old bytes.
    WriteFile("temp1.txt", std::string(500, 'z'));  // an earlier, longer run
    HeadlessRun h;
    ConvertExport(*h.run);
    EXPECT_EQ(ReadFile("temp1.txt"), c.expected);
  }
}

TEST(ExportConversion, ExportOfWholeBlocksKeepsItsLastBlanks) {
  ScratchDir dir;
  // These are two whole 100-byte blocks, so the final blanks stay, unlike the partial last block
  // of the "trailing blanks" case.
  std::string bytes = std::string(190, 'q') + std::string(10, ' ');  // 200 bytes
  WriteFile("scopus.ris", bytes);
  HeadlessRun h;
  ConvertExport(*h.run);
  EXPECT_EQ(ReadFile("temp1.txt"), bytes);
}

// An export that is no regular file: a folder, a named pipe that no program
// writes to (the run would wait for ever), a device that never ends (the run
// would spin). Each is told; going on, the copy is empty.
TEST(ExportConversion, ExportThatIsNoRegularFileIsToldThenGivesEmptyCopy) {
  const char* makes[] = {"mkdir scopus.ris", "mkfifo scopus.ris", "ln -s /dev/zero scopus.ris"};
  for (const char* make : makes) {
    SCOPED_TRACE(make);
    ScratchDir dir;
    ASSERT_EQ(system(make), 0);
    WriteFile("temp1.txt", "an earlier copy");
    testing_support::ScriptedErrors errors(platform::ErrorChoice::kIgnore);
    HeadlessRun h;
    ConvertExport(*h.run);
    ASSERT_EQ(errors.codes(), std::vector<int>{platform::kErrFileOpen});
    EXPECT_EQ(errors.errors()[0].description, "open error: scopus.ris");
    EXPECT_EQ(ReadFile("temp1.txt"), "");
  }
}

TEST(ExportConversion, CopyThatCannotBeMadeIsTold) {
  ScratchDir dir;
  WriteFile("scopus.ris", "JF  - Nature\r\n");
  ASSERT_EQ(system("mkdir temp1.txt"), 0);
  testing_support::ScriptedErrors errors(platform::ErrorChoice::kIgnore);
  HeadlessRun h;
  ConvertExport(*h.run);
  ASSERT_EQ(errors.codes(), std::vector<int>{platform::kErrFileOpen});
  EXPECT_EQ(errors.errors()[0].description, "create error: temp1.txt");
}

}  // namespace
