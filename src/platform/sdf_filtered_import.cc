#include "platform/sdf_filtered_import.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/sdf_line_reader.h"

namespace platform {

int ImportSdfHolding(DbfTable& table, int fd, std::span<const std::string_view> tags) {
  const DbfField& field = table.fields()[0];
  const size_t width = static_cast<size_t>(field.width);
  // As the import reads a line: cut to the field's width plus 50, a longer
  // line cut into parts of one less than the read window.
  const size_t padded = width + 50;
  const size_t longest = padded + 2 + 1024 - 1;
  std::vector<size_t> trailing_blanks;
  for (std::string_view tag : tags) {
    size_t last = tag.find_last_not_of(' ');
    trailing_blanks.push_back(last == std::string_view::npos ? tag.size() : tag.size() - last - 1);
  }

  SdfLineReader reader(fd, longest);
  std::vector<uint8_t> held;  // of each record written: bit k when it holds tags[k]
  long imported = 0;
  std::string_view line;
  while (reader.Next(&line)) {
    std::string_view text = SdfLineReader::Text(line);
    text = text.substr(0, std::min(text.size(), padded));
    if (text.size() > width) {
      size_t trimmed = text.size();
      while (trimmed > width && text[trimmed - 1] == ' ') --trimmed;
      if (trimmed > width) {
        table.DiscardRecords();
        return -1;
      }
      text = text.substr(0, width);
    }
    ++imported;
    // The field holds the text and then blanks: a tag lies in the text, or
    // runs from the text's last bytes into the blanks.
    uint8_t mask = 0;
    for (size_t k = 0; k < tags.size(); ++k) {
      if (text.find(tags[k]) != std::string_view::npos) mask |= static_cast<uint8_t>(1u << k);
    }
    for (size_t k = 0; k < tags.size(); ++k) {
      // The tag's first p bytes end the text, and its last bytes, blanks,
      // are the fill's.
      const std::string_view tag = tags[k];
      for (size_t p = tag.size() - trailing_blanks[k]; p < tag.size(); ++p) {
        if (p <= text.size() && tag.size() - p <= width - text.size() &&
            text.substr(text.size() - p) == tag.substr(0, p)) {
          mask |= static_cast<uint8_t>(1u << k);
        }
      }
    }
    if (mask == 0) continue;
    long recno = table.Append();
    char* record = table.MutableRecord(recno);
    if (record == nullptr) continue;
    std::memcpy(record + field.offset, text.data(), text.size());  // the rest is blank already
    // The records that a failed write took (Append numbers the new one
    // after those the file kept) leave `held` too.
    held.resize(static_cast<size_t>(recno - 1));
    held.push_back(mask);
  }
  // The last records go to the file before the tag is chosen: when it does
  // not take them, the tag is chosen on the records it kept, as the import
  // and the search of the steps would find them.
  table.FlushRecords();
  held.resize(std::min(held.size(), static_cast<size_t>(table.record_count())));
  uint8_t held_anywhere = 0;
  for (uint8_t mask : held) held_anywhere |= mask;

  int chosen = static_cast<int>(tags.size()) - 1;
  for (size_t k = 0; k < tags.size(); ++k) {
    if (held_anywhere & (1u << k)) {
      chosen = static_cast<int>(k);
      break;
    }
  }
  // Records that hold only a later tag than the chosen one go again.
  const uint8_t bit = static_cast<uint8_t>(1u << chosen);
  long kept = 0;
  for (uint8_t mask : held) kept += (mask & bit) != 0;
  // Byte 31 as the steps leave it: the import writes each record three
  // times (the append, the field and its check), the deletion once per
  // deleted record and the pack once per kept record.
  if (kept < static_cast<long>(held.size())) {
    for (size_t i = 0; i < held.size(); ++i) {
      if (held[i] & bit) continue;
      char* record = table.MutableRecord(static_cast<long>(i) + 1);
      if (record == nullptr) break;  // taken by a failed write, with the ones after it
      record[0] = '*';
    }
    table.SetWritesSinceCommit(3 * imported + (imported - kept));
    table.Pack();  // adds the kept records
  } else {
    // Nothing to remove: what the pack would leave is there already.
    table.SetWritesSinceCommit(3 * imported + (imported - kept) + kept);
    table.Flush();
  }
  return chosen;
}

}  // namespace platform
