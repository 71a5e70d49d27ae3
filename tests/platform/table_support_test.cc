// The helpers declared in table_test_support.h (kept in a file the test
// build picks up).
#include <unistd.h>

#include <filesystem>

#include "table_test_support.h"

namespace table_testing {

std::string ConformanceDir() {
  // Two levels up from this source file's compile-time path, then data/conformance.
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "conformance").string();
}

bool CreateTable(platform::WorkArea& area, const std::string& name, const std::vector<TableField>& fields) {
  std::vector<platform::StructureField> structure;
  for (const TableField& field : fields) structure.push_back({field.name, field.type, field.length, field.decimals});
  // The structure table is always named temp and stays on disk after CreateFrom. If the structure
  // step fails, CreateFrom is never tried.
  return area.CreateStructure("temp", structure) && area.CreateFrom(name, "temp");
}

bool HandleNameEndsWith(int fd, const std::string& suffix) {
  char target[512] = {};
  // Reads the path behind the descriptor from /proc/self/fd. readlink adds no NUL, so its returned
  // length bounds the string; a failed or empty read gives false.
  ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return length > 0 && std::string(target, static_cast<size_t>(length)).ends_with(suffix);
}

// Returns an empty string when the tables match. Bytes 1 to 3 (the date) and byte 31 are skipped,
// at most 10 differing bytes are listed, and a size mismatch is noted first, with only the common
// length compared.
std::string DbfDifference(const std::string& actual, const std::string& expected) {
  std::string out;
  if (actual.size() != expected.size()) {
    out += "sizes " + std::to_string(actual.size()) + " vs " + std::to_string(expected.size()) + "; ";
  }
  size_t n = std::min(actual.size(), expected.size());
  int shown = 0;
  for (size_t i = 0; i < n && shown < 10; ++i) {
    if ((i >= 1 && i <= 3) || i == 31) continue;
    if (actual[i] != expected[i]) {
      out += "byte " + std::to_string(i) + ": " + std::to_string(static_cast<unsigned char>(actual[i])) +
             " vs " + std::to_string(static_cast<unsigned char>(expected[i])) + "; ";
      ++shown;
    }
  }
  return out;
}

// The header is 32*(fields + 1) + 1 bytes, e.g. 97 for two fields. The date bytes are fixed, and
// byte 17 holds a C field's width high byte or any other field's decimals. Records are appended
// verbatim, each with its own delete flag, and no end-of-file byte follows.
std::string RawTable(unsigned char version, const std::vector<RawField>& fields,
                     const std::vector<std::string>& records) {
  int record_length = 1;
  for (const RawField& f : fields) record_length += f.width;
  size_t header_length = 32 * (fields.size() + 1) + 1;
  std::string out(header_length, '\0');
  out[0] = static_cast<char>(version);
  out[1] = 124;
  out[2] = 1;
  out[3] = 1;
  uint32_t count = static_cast<uint32_t>(records.size());
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  out[8] = static_cast<char>(header_length & 0xFF);
  out[9] = static_cast<char>(header_length >> 8);
  out[10] = static_cast<char>(record_length & 0xFF);
  out[11] = static_cast<char>(record_length >> 8);
  for (size_t i = 0; i < fields.size(); ++i) {
    char* d = out.data() + 32 * (i + 1);
    fields[i].name.copy(d, 11);
    d[11] = fields[i].type;
    d[16] = static_cast<char>(fields[i].width & 0xFF);
    d[17] = static_cast<char>(fields[i].type == 'C' ? fields[i].width >> 8 : fields[i].decimals);
  }
  out[header_length - 1] = 0x0D;
  for (const std::string& r : records) out += r;
  return out;
}

}  // namespace table_testing
