// Step 6: the base map must be in the folder; it is copied to `overlay`,
// every journal gets the weight 0.01, and every counted journal that is on
// the map credits its map journal with its count.
#include <cmath>
#include <unordered_map>

#include "tarnwick.h"

namespace {

// The map journal's key must equal the search text, cut or padded with
// blanks to the key's length: a prefix would credit "Nature" to "Nature
// Biotechnology".
std::string ExactKey(const std::string& search, int key_length) {
  if (key_length <= 0) return search;
  size_t length = static_cast<size_t>(key_length);
  if (search.size() >= length) return search.substr(0, length);
  return search + platform::Space(key_length - static_cast<long>(search.size()));
}

// The base map's fields that the run reads as numbers. One of another type
// would read as 0 on every record: each is told before anything is copied;
// going on, it reads as 0.
void CheckNumericFields(platform::WorkArea& basemap) {
  for (const char* name : {work::kIdField, work::kXField, work::kYField, work::kWeightField,
                           work::kCountOnMapField, work::kClusterField}) {
    if (!basemap.HasField(name)) continue;  // reported where it is used
    char type = basemap.Get(name).type;
    if (type == 'N' || type == 'F') continue;
    platform::RaiseError({"DBF", platform::kErrFieldType,
                          "field " + platform::Upper(name) + " of " + work::kBaseMapFile + " is of type " +
                              std::string(1, type) + ", not numeric",
                          "DBUSEAREA", ""});
  }
}

}  // namespace

bool MatchOverlay(Run& run) {
  platform::SetPlace("TARNWICK: overlay matching");
  run.areas.Select(work::kBaseMapArea);
  if (!platform::FileExists(work::kBaseMapFile)) {
    run.console.Clear();
    run.console.SayAt(10, 10, " There is no file tarnwick.dbf.        ");
    run.console.SayAt(11, 10, " The program will therefore terminate. ");
    run.console.Wait();
    return false;
  }
  platform::WorkArea& basemap = run.areas.Area(work::kBaseMapArea);
  basemap.Use(work::kBaseMapTable);
  CheckNumericFields(basemap);
  basemap.CopyTo(work::kOverlayTable);

  platform::WorkArea& overlay = run.areas.Select(work::kOverlayArea);
  overlay.Use(work::kOverlayTable);
  overlay.Eval([&] { overlay.Replace(work::kWeightField, 0.01); });
  overlay.CreateIndex(work::kMapTitleIndex, work::kMapTitleIndexKey);

  // The counted journals from the first in title order (where counting
  // left the table).
  platform::WorkArea& journals = run.areas.Select(work::kJournalsArea);
  journals.GoTop();
  // Counts of the map journals credited in this run, by record number: two
  // spellings of one journal ("Nature", "NATURE") add up; the base map's own
  // `npubl` is replaced by the first credit.
  std::unordered_map<long, long> credited;
  while (!journals.Eof()) {
    std::string title =
        platform::Trim(platform::Upper(platform::Substr(journals.Get(work::kTitleField).text, 1, 100)));  // `vso`
    long count = static_cast<long>(platform::Val(journals.Get(work::kCountField).text));
    run.areas.Select(work::kOverlayArea);
    // An empty title matches no map journal.
    bool found = !title.empty() &&
                 overlay.Seek(overlay.HasIndex() ? ExactKey(title, overlay.IndexKeyLength()) : title);
    if (found) {
      long total = (credited[overlay.RecNo()] += count);
      overlay.Replace(work::kWeightField, std::log(static_cast<double>(total) + 1) / std::log(4.0));
      overlay.Replace(work::kCountOnMapField, static_cast<double>(total));
    }
    run.areas.Select(work::kJournalsArea);
    journals.Skip();
  }
  return true;
}
