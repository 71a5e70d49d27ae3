// Helpers of the table engine's tests.
#ifndef TARNWICK_TESTS_PLATFORM_TABLE_TEST_SUPPORT_H_
#define TARNWICK_TESTS_PLATFORM_TABLE_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "platform/work_areas.h"

namespace table_testing {

// The repository's copy of the whole-run scenarios (tests/data/conformance).
std::string ConformanceDir();

// Builds a table the way the program defines one: a structure table "temp"
// with one record per (name, type, length), then the table from it.
struct TableField {
  std::string name;
  std::string type;
  int length;
  int decimals = 0;
};
bool CreateTable(platform::WorkArea& area, const std::string& name, const std::vector<TableField>& fields);

// Whether the open handle `fd` is a file whose name ends with `suffix` (for
// write functions that fail the writes of one kind of file only).
bool HandleNameEndsWith(int fd, const std::string& suffix);

// Byte positions where two table files differ, leaving out the date (bytes 1
// to 3) and byte 31; empty when they agree.
std::string DbfDifference(const std::string& actual, const std::string& expected);

// A 32-byte header plus descriptors and records, for broken-file cases.
struct RawField {
  std::string name;
  char type;
  int width;
  int decimals;
};
std::string RawTable(unsigned char version, const std::vector<RawField>& fields,
                     const std::vector<std::string>& records);

}  // namespace table_testing

#endif  // TARNWICK_TESTS_PLATFORM_TABLE_TEST_SUPPORT_H_
