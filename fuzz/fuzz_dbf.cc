// Fuzz target: an arbitrary file opened as a table with the engine, walked,
// every field read, copied, indexed, changed and packed. Whatever the bytes,
// nothing may read outside the file, crash, hang or grow without bound; the
// error box is answered "Ignore" every time.
//
// Besides the sanitizers it checks two things that must hold for every
// table that opens: a copy made without an error opens again and holds the
// same records, and a walk in index order visits every record once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "platform/platform.h"
#include "platform/test_seams.h"

namespace {

int g_errors = 0;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The field names from the descriptors of a file that opened as a table:
// the engine has checked them against the header length already.
std::vector<std::string> FieldNames(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  size_t header_length = size >= 10 ? static_cast<size_t>(data[8] | data[9] << 8) : 0;
  for (size_t pos = 32; pos + 32 <= header_length && pos < size && data[pos] != 0x0D; pos += 32) {
    std::string name;
    for (size_t i = 0; i < 11 && data[pos + i] != 0; ++i) name += static_cast<char>(data[pos + i]);
    names.push_back(name);
  }
  return names;
}

// Every field's bytes of every record in physical order, deleted flags too.
std::vector<std::string> Records(platform::WorkArea& area, const std::vector<std::string>& fields) {
  std::vector<std::string> out;
  long limit = area.RecCount() + 1;
  for (area.GoTop(); !area.Eof(); area.Skip()) {
    Check(--limit >= 0);  // a walk never takes more steps than records
    std::string record(area.Deleted() ? "*" : " ");
    for (const std::string& name : fields) record += area.Get(name).text;
    out.push_back(record);
  }
  return out;
}

// Runs before the first input, in the process that fuzzes: with -jobs the
// parent that only starts the workers never changes its folder, so their
// logs land where the run was started.
void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzz_support::EnterScratch("tw-fuzz-dbf");
  platform::SetErrorHandler([](const platform::RuntimeError&) {
    ++g_errors;
    return platform::ErrorChoice::kIgnore;
  });
  // A memo file beside the table, so that memo tables open too.
  std::string memo(512, '\0');
  memo[0] = 1;
  fuzz_support::WriteWhole("fuzz.dbt", reinterpret_cast<const uint8_t*>(memo.data()), memo.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUp();
  fuzz_support::WriteWhole("fuzz.dbf", data, size);
  platform::WorkAreas areas;
  platform::WorkArea& area = areas.Select(1);
  g_errors = 0;
  if (!area.Use("fuzz")) return 0;
  const std::vector<std::string> fields = FieldNames(data, size);
  for (const std::string& name : fields) Check(area.HasField(name));

  const long count = area.RecCount();
  std::vector<std::string> records = Records(area, fields);
  Check(static_cast<long>(records.size()) == count);
  long deleted_after_first = 0;
  for (size_t i = 1; i < records.size(); ++i) deleted_after_first += records[i][0] == '*';

  // A copy made without an error opens again and holds the same records.
  g_errors = 0;
  area.GoTop();
  area.CopyTo("copy");
  if (g_errors == 0) {
    platform::WorkArea& copy = areas.Select(2);
    Check(copy.Use("copy"));
    Check(g_errors == 0);
    Check(Records(copy, fields) == records);
    copy.Close();
    areas.Select(1);
  }

  // An index on the first field: its walk visits every record once.
  if (!fields.empty()) {
    platform::FieldValue first = area.Get(fields[0]);
    std::string key = first.type == 'C' ? "upper(substr(" + fields[0] + ",1,100))" : fields[0];
    area.CreateIndex("fuzz", key);
    if (area.HasIndex()) {
      long visited = 0;
      for (area.GoTop(); !area.Eof(); area.Skip()) Check(++visited <= count);
      Check(visited == count);
      area.GoTop();
      if (!area.Eof()) area.Seek(area.Get(fields[0]).text.substr(0, 3));
    }
  }

  // Changes: every field of the first record, a new record, a deletion and
  // the pack, which rebuilds the index.
  area.GoTop();
  for (const std::string& name : fields) {
    platform::FieldValue value = area.Get(name);
    if (value.type == 'N' || value.type == 'F') {
      area.Replace(name, 1234.5678);
    } else {
      area.Replace(name, "fuzzed value");
    }
  }
  area.Append();
  area.GoTo(1);
  area.Delete();
  area.Pack();
  // One record appended, the first deleted, and those the file marked.
  Check(area.RecCount() == count - deleted_after_first);
  areas.CloseAll();
  return 0;
}
