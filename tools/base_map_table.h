// The standard base map's table: the fields the program reads, with their
// standard types and widths. Shared by the sample generator, the benchmark's
// input generator and the program's tests.
#ifndef TARNWICK_TOOLS_BASE_MAP_TABLE_H_
#define TARNWICK_TOOLS_BASE_MAP_TABLE_H_

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/work_areas.h"
#include "work_files.h"

namespace tools {

inline constexpr platform::StructureField kMapFields[] = {
    {work::kIdField, "N", 6, 0},        {work::kTitleOnMapField, "C", 200, 0},
    {work::kLabelField, "C", 40, 0},    {work::kXField, "N", 9, 4},
    {work::kYField, "N", 9, 4},         {work::kWeightField, "N", 7, 4},
    {work::kCountOnMapField, "N", 6, 0}, {work::kClusterField, "N", 5, 0},
    {work::kBlondelField, "N", 5, 0},   {work::kRedField, "N", 3, 0},
    {work::kGreenField, "N", 3, 0},     {work::kBlueField, "N", 3, 0},
};

// Creates the empty table "<name>.dbf" with the standard fields through the
// runtime, so that it is laid out exactly as the program's own tables, and
// leaves it open in `area`. Returns false when the runtime could not.
inline bool CreateBaseMapTable(platform::WorkArea& area, const std::string& name) {
  const std::string structure = "mkstruct";
  if (!area.CreateStructure(structure, kMapFields)) return false;
  bool created = area.CreateFrom(name, structure);
  std::error_code ignored;
  std::filesystem::remove(structure + ".dbf", ignored);
  return created;
}

}  // namespace tools

#endif  // TARNWICK_TOOLS_BASE_MAP_TABLE_H_
