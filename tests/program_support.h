// Shared pieces of the program's tests: a run on the headless console and
// base maps written with the runtime's own table functions.
#ifndef TARNWICK_TESTS_PROGRAM_SUPPORT_H_
#define TARNWICK_TESTS_PROGRAM_SUPPORT_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base_map_table.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "tarnwick.h"

namespace testing_support {

// A run whose console is headless (80 x 25 unless told otherwise).
struct HeadlessRun {
  explicit HeadlessRun(int rows = 25, int cols = 80) {
    auto terminal = std::make_unique<platform::HeadlessTerminal>(rows, cols);
    keys = terminal.get();
    console = std::make_unique<platform::Console>(std::move(terminal));
    run = std::make_unique<Run>(Run{*console, areas});
  }
  ~HeadlessRun() { areas.CloseAll(); }

  platform::HeadlessTerminal* keys;
  std::unique_ptr<platform::Console> console;
  platform::WorkAreas areas;
  std::unique_ptr<Run> run;
};

// One journal of a base map with the standard fields.
struct MapJournal {
  long id;
  std::string title;
  std::string citedj;
  double x = 0, y = 0;
  double npubl = 0;
  long cluster = 1;
};

struct FieldSpec {
  std::string name;
  char type;
  int width;
  int decimals;
};

// The standard base map's fields (tools::kMapFields), with the weight's
// decimals and the title's width as given.
inline std::vector<FieldSpec> StandardMapFields(int weight_decimals = 4, int title_width = 200) {
  std::vector<FieldSpec> fields;
  for (const platform::StructureField& f : tools::kMapFields) {
    FieldSpec spec{std::string(f.name), f.type[0], f.length, f.decimals};
    if (spec.name == work::kWeightField) spec.decimals = weight_decimals;
    if (spec.name == work::kTitleOnMapField) spec.width = title_width;
    fields.push_back(spec);
  }
  return fields;
}

// Writes "<name>.dbf" with `fields` and one record per journal (fields the
// journal does not know stay blank, except the colours, which get 100).
inline void WriteBaseMap(const std::string& name, const std::vector<MapJournal>& journals,
                         const std::vector<FieldSpec>& fields = StandardMapFields()) {
  platform::WorkAreas areas;
  platform::WorkArea& area = areas.Select(1);
  std::vector<std::string> types;
  for (const FieldSpec& f : fields) types.emplace_back(1, f.type);
  std::vector<platform::StructureField> structure;
  for (size_t i = 0; i < fields.size(); ++i) {
    structure.push_back({fields[i].name, types[i], fields[i].width, fields[i].decimals});
  }
  area.CreateStructure("mapstruct", structure);
  area.CreateFrom(name, "mapstruct");
  auto has = [&](const char* field) {
    for (const FieldSpec& f : fields)
      if (f.name == field) return true;
    return false;
  };
  for (const MapJournal& j : journals) {
    area.Append();
    if (has("id")) area.Replace("id", static_cast<double>(j.id));
    if (has("title")) area.Replace("title", j.title);
    if (has("citedj")) area.Replace("citedj", j.citedj);
    if (has("x")) area.Replace("x", j.x);
    if (has("y")) area.Replace("y", j.y);
    if (has("npubl")) area.Replace("npubl", j.npubl);
    if (has("cluster")) area.Replace("cluster", static_cast<double>(j.cluster));
    if (has("blondel")) area.Replace("blondel", static_cast<double>(j.cluster));
    for (const char* colour : {"red", "green", "blue"})
      if (has(colour)) area.Replace(colour, 100);
  }
  area.Close();
  platform::FErase("mapstruct.dbf");
}

// A RIS export with one document per journal line, tagged `tag`.
inline std::string RisExport(const std::vector<std::string>& titles, const std::string& tag = "JF  - ",
                             const std::string& eol = "\r\n") {
  std::string out;
  int n = 0;
  for (const std::string& title : titles) {
    out += "TY  - JOUR" + eol + "TI  - Paper " + std::to_string(++n) + eol + tag + title + eol +
           "ER  - " + eol + eol;
  }
  return out;
}

}  // namespace testing_support

#endif  // TARNWICK_TESTS_PROGRAM_SUPPORT_H_
