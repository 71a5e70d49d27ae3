// Every kind of table file the engine writes reads back the same with an
// independent dBASE reader (python3-dbfread).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/work_areas.h"
#include "table_test_support.h"
#include "test_support.h"

namespace platform {
namespace {

using table_testing::ConformanceDir;
using table_testing::CreateTable;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::ScriptedErrors;
using testing_support::WriteFile;

// Both the import check and the dump script run with this interpreter.
constexpr const char* kPython = "/usr/bin/python3";

// This is true only when the interpreter exits with status 0, that is, when it can import dbfread.
// Its error output is discarded.
bool HaveDbfread() {
  return std::system((std::string(kPython) + " -c 'import dbfread' 2>/dev/null").c_str()) == 0;
}

// Each byte becomes two lowercase digits, high nibble first, so 0xC3 gives "c3". This matches
// Python's bytes.hex(), so the two dumps compare as plain strings.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// One line per record: "R" or "D" (deleted), then every field's raw bytes
// in hex; records first, then deleted ones, each in file order.
std::string DumpWithDbfread(const std::string& path) {
  // raw=True keeps each field's bytes unparsed, and load=True fills both the records and deleted
  // lists. The script prints live rows before deleted ones, the grouping DumpWithEngine copies.
  const std::string script =
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], raw=True, load=True)\n"
      "for kind, rows in (('R', t.records), ('D', t.deleted)):\n"
      "    for r in rows:\n"
      "        print(kind + ' ' + ' '.join(v.hex() for v in r.values()))\n";
  WriteFile("dump.py", script);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen((std::string(kPython) + " dump.py " + path + " 2>&1").c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

// The walk starts at record 1 and collects live and deleted lines separately, then joins them in
// the same grouping the script prints. If the table cannot be opened, the result is "cannot open",
// which no dbfread dump matches.
std::string DumpWithEngine(const std::string& name, const std::vector<std::string>& fields) {
  WorkArea area;
  if (!area.Use(name)) return "cannot open";
  std::string live, deleted;
  for (area.GoTo(1); !area.Eof(); area.Skip()) {
    std::string line = area.Deleted() ? "D" : "R";
    for (const std::string& f : fields) line.append(" ").append(Hex(area.Get(f).text));
    (area.Deleted() ? deleted : live) += line + "\n";
  }
  return live + deleted;
}

TEST(Dbfread, TablesWeWriteReadBackIdentically) {
  if (!HaveDbfread()) SKIP_OUTSIDE_CI("no dbfread for /usr/bin/python3 (package python3-dbfread)");
  ScratchDir dir;
  ScriptedErrors errors;
  {
    WorkArea area;
    ASSERT_TRUE(CreateTable(area, "map",
                            {{"title", "c", 44, 1}, {"weight", "n", 7, 4}, {"npubl", "n", 6, 0},
                             {"when", "d", 0, 0}, {"flag", "l", 0, 0}}));
    const char* titles[] = {"Nature", "Cell", "Science", "\xc3\x96kologie", "Zoology"};
    for (int i = 0; i < 5; ++i) {
      area.Append();
      // Each title gets 70 more dots than the last, so every title after the first is longer than
      // the 44-character field.
      area.Replace("title", std::string(titles[i]) + std::string(static_cast<size_t>(i) * 70, '.'));
      area.Replace("weight", 0.01 * (i + 1) * 37);
      area.Replace("npubl", static_cast<double>(i * 1000));
      // Records 2 and 4 (odd i) are marked deleted, so the copies carry deleted rows as well.
      if (i % 2 == 1) area.Delete();
    }
    // One plain copy is made, then one taken after the index is created. Packing map afterwards
    // removes record 3 and the deleted rows, so each file holds a different record set.
    area.CopyTo("copy");
    area.CreateIndex("map", "upper(substr(title,1,100))");
    area.CopyTo("ordered");
    area.GoTo(3);
    area.Delete();
    area.Pack();
  }
  {
    WorkArea lines;
    ASSERT_TRUE(CreateTable(lines, "lines", {{"line", "c", 254}}));
    // The 300-character line is wider than the 254-character field.
    WriteFile("temp1.txt", "TY  - JOUR\r\nJF  - Nature\r\n" + std::string(300, 'x') + "\r\n\x1a");
    lines.AppendSdf("temp1.txt");
  }
  struct File {
    const char* name;
    std::vector<std::string> fields;
  } files[] = {
      {"temp", {"field_name", "field_type", "field_len", "field_dec"}},
      {"map", {"title", "weight", "npubl", "when", "flag"}},
      {"copy", {"title", "weight", "npubl", "when", "flag"}},
      {"ordered", {"title", "weight", "npubl", "when", "flag"}},
      {"lines", {"line"}},
  };
  for (const File& f : files) {
    std::string ours = DumpWithEngine(f.name, f.fields);
    EXPECT_EQ(DumpWithDbfread(std::string(f.name) + ".dbf"), ours) << f.name;
    // This rules out a pass where both readers produce nothing.
    EXPECT_NE(ours, "") << f.name;
  }

  std::string conformance = ConformanceDir();
  // A file the engine did not write is opened and copied by the engine. This checks that CopyTo
  // output from a foreign-made table also reads back the same.
  WriteFile("tarnwick.dbf", ReadFile(conformance + "/foreign_base_map/tarnwick.dbf"));
  {
    WorkArea map;
    ASSERT_TRUE(map.Use("tarnwick"));
    map.CopyTo("overlay");
  }
  EXPECT_EQ(DumpWithDbfread("overlay.dbf"),
            DumpWithEngine("overlay", {"id", "title", "citedj", "x", "y", "weight", "npubl", "cluster",
                                       "blondel", "red", "green", "blue"}));
}

}  // namespace
}  // namespace platform
