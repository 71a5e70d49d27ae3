// The standard base map's table: the fields and widths the program reads.
// Shared by the sample generator and the benchmark's input generator.
#ifndef TARNWICK_TOOLS_BASE_MAP_TABLE_H_
#define TARNWICK_TOOLS_BASE_MAP_TABLE_H_

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/work_areas.h"

namespace tools {

struct MapFieldSpec {
  const char* name;
  const char* type;
  int width;
  int decimals;
};

inline constexpr MapFieldSpec kMapFields[] = {
    {"ID", "N", 6, 0},      {"TITLE", "C", 200, 0}, {"CITEDJ", "C", 40, 0},
    {"X", "N", 9, 4},       {"Y", "N", 9, 4},       {"WEIGHT", "N", 7, 4},
    {"NPUBL", "N", 6, 0},   {"CLUSTER", "N", 5, 0}, {"BLONDEL", "N", 5, 0},
    {"RED", "N", 3, 0},     {"GREEN", "N", 3, 0},   {"BLUE", "N", 3, 0},
};

// Creates the empty table "<name>.dbf" with the standard fields through the
// runtime, so that it is laid out exactly as the program's own tables, and
// leaves it open in `area`. Returns false when the runtime could not.
inline bool CreateBaseMapTable(platform::WorkArea& area, const std::string& name) {
  const std::string structure = "mkstruct";
  if (!area.CreateStructure(structure)) return false;
  for (const MapFieldSpec& spec : kMapFields) {
    area.Append();
    area.Replace("field_name", spec.name);
    area.Replace("field_type", spec.type);
    area.Replace("field_len", static_cast<double>(spec.width));
    area.Replace("field_dec", static_cast<double>(spec.decimals));
  }
  bool created = area.CreateFrom(name, structure);
  std::error_code ignored;
  std::filesystem::remove(structure + ".dbf", ignored);
  return created;
}

}  // namespace tools

#endif  // TARNWICK_TOOLS_BASE_MAP_TABLE_H_
