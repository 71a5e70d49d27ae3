// The fixed-width text import into a line table, the deletion of the lines
// without a tag and the pack, in one pass over the text file.
#ifndef TARNWICK_PLATFORM_SDF_FILTERED_IMPORT_H_
#define TARNWICK_PLATFORM_SDF_FILTERED_IMPORT_H_

#include <span>
#include <string_view>

namespace platform {

class DbfTable;

// `table` has no record and one character field; `fd` is the open text
// file. Leaves `table` as the import of every line, the deletion of every
// record whose field does not hold tags[k] and the pack would leave it, k
// being the first of `tags` (at most 8) that some record holds, the last
// when none does; only the records that hold a tag are ever written.
// Returns k, or -1 with `table` back to no record when a line would not fit
// the field (the import would report it); the caller then runs the steps.
int ImportSdfHolding(DbfTable& table, int fd, std::span<const std::string_view> tags);

}  // namespace platform

#endif  // TARNWICK_PLATFORM_SDF_FILTERED_IMPORT_H_
