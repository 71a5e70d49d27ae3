// Step 4: every line of "temp1.txt" goes into the line table `lines`; the
// lines without the journal tag are deleted, and each remaining line gives
// one record of the journal table `journals`: the title after the tag.
#include "tarnwick.h"

namespace {

constexpr std::string_view kJournalTag = "JF  - ";
// Exports made since about 2014 carry the source title on "T2  - " lines and
// have no "JF  - " line at all.
constexpr std::string_view kSourceTitleTag = "T2  - ";
// In the order of preference: the first that any line holds is taken.
constexpr std::string_view kTags[] = {kJournalTag, kSourceTitleTag};

bool Holds(const std::string& line, std::string_view tag) {
  return line.find(tag) != std::string::npos;
}

// Whether any record of the table in `area` holds `tag` in its `line`.
bool AnyLineHolds(platform::WorkArea& area, std::string_view tag) {
  for (area.GoTop(); !area.Eof(); area.Skip())
    if (Holds(area.Get(work::kLineField).text, tag)) return true;
  return false;
}

// Makes the structure table "temp" in `area` with one record per field.
void DefineStructure(platform::WorkArea& area, std::initializer_list<platform::StructureField> fields) {
  platform::FErase(work::kStructureFile);
  area.CreateStructure(work::kStructureTable, fields);
}

}  // namespace

void ReadJournalTitles(Run& run) {
  platform::SetPlace("TARNWICK: journal titles");
  platform::WorkArea& lines = run.areas.Select(work::kLinesArea);
  DefineStructure(lines, {{work::kLineField, "c", 254}});
  lines.CreateFrom(work::kLinesTable, work::kStructureTable);
  lines.Use(work::kLinesTable);
  // The import, the choice of the tag, the deletion of the other lines and
  // the pack, in one pass when every line fits the field; else one by one.
  const int chosen = run.one_pass ? lines.AppendSdfHolding(work::kExportCopyFile, kTags) : -1;
  std::string_view tag;
  if (chosen >= 0) {
    tag = kTags[chosen];
  } else {
    lines.AppendSdf(work::kExportCopyFile);
    tag = AnyLineHolds(lines, kJournalTag) ? kJournalTag : kSourceTitleTag;
    lines.GoTop();
    lines.Eval([&] { lines.Delete(); }, [&] { return !Holds(lines.Get(work::kLineField).text, tag); });
    lines.Pack();
  }

  platform::WorkArea& journals = run.areas.Select(work::kJournalsArea);
  DefineStructure(journals, {{work::kTitleField, "c", 210}, {work::kCountField, "c", 8}});
  platform::FErase(work::kJournalsFile);
  journals.CreateFrom(work::kJournalsTable, work::kStructureTable);

  run.areas.Select(work::kLinesArea);
  while (!lines.Eof()) {
    // The title is what follows the tag, wherever the tag stands: a line
    // behind a byte-order mark keeps its whole title.
    std::string title = platform::Trim(lines.Get(work::kLineField).text);  // `vso`
    size_t at = title.find(tag);
    title = at == std::string::npos ? std::string() : title.substr(at + tag.size());
    run.areas.Select(work::kJournalsArea);
    journals.Append();
    journals.Replace(work::kTitleField, title);
    run.areas.Select(work::kLinesArea);
    lines.Skip();
  }
}
