// What the steps hand on to each other: the run's files, its work tables
// with their fields and indexes, and the work area each table lives in.
// A step names these instead of spelling the literals, and selects the area
// it works in instead of relying on the one an earlier step left selected.
#ifndef TARNWICK_WORK_FILES_H_
#define TARNWICK_WORK_FILES_H_

namespace work {

// The user's files, read only.
inline constexpr char kExportFile[] = "scopus.ris";
inline constexpr char kBaseMapTable[] = "tarnwick";  // tarnwick.dbf
inline constexpr char kBaseMapFile[] = "tarnwick.dbf";

// The export copied without its NUL bytes (step 3), read into `lines`.
inline constexpr char kExportCopyFile[] = "temp1.txt";
// The structure table every work table is created from (step 4).
inline constexpr char kStructureTable[] = "temp";
inline constexpr char kStructureFile[] = "temp.dbf";

// `lines`: the export's lines, then only those with the chosen tag.
inline constexpr char kLinesTable[] = "lines";
inline constexpr char kLineField[] = "line";

// `journals`: one record per journal title of the export, then one per
// title with its count; ordered by the index `so`.
inline constexpr char kJournalsTable[] = "journals";
inline constexpr char kJournalsFile[] = "journals.dbf";
inline constexpr char kTitleField[] = "so";
inline constexpr char kCountField[] = "number";
inline constexpr char kTitleIndex[] = "so";
inline constexpr char kTitleIndexKey[] = "substr(so,1,100)";

// `overlay`: the copy of the base map that the run weights and greys;
// looked up through the index `so3` on the upper-case title.
inline constexpr char kOverlayTable[] = "overlay";
inline constexpr char kMapTitleIndex[] = "so3";
inline constexpr char kMapTitleIndexKey[] = "upper(substr(title,1,100))";

// The base map's fields (the overlay has the same).
inline constexpr char kIdField[] = "id";
inline constexpr char kTitleOnMapField[] = "title";
inline constexpr char kLabelField[] = "citedj";
inline constexpr char kXField[] = "x";
inline constexpr char kYField[] = "y";
inline constexpr char kWeightField[] = "weight";
inline constexpr char kCountOnMapField[] = "npubl";
inline constexpr char kClusterField[] = "cluster";
inline constexpr char kBlondelField[] = "blondel";
inline constexpr char kRedField[] = "red";
inline constexpr char kGreenField[] = "green";
inline constexpr char kBlueField[] = "blue";

// The map file's rows as printed (step 8), then the map file (step 9), and
// the diversity's file (step 11).
inline constexpr char kOverlayLinesFile[] = "temp.txt";
inline constexpr char kOverlayFile[] = "overlay.txt";
inline constexpr char kDiversityFile[] = "Rao.txt";

// The work areas. The base map is opened in the area of `lines`, which the
// run no longer needs by then.
inline constexpr int kJournalsArea = 1;
inline constexpr int kLinesArea = 2;
inline constexpr int kBaseMapArea = 2;
inline constexpr int kOverlayArea = 3;

}  // namespace work

#endif  // TARNWICK_WORK_FILES_H_
