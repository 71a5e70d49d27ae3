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
  for (const char* name : {"id", "x", "y", "weight", "npubl", "cluster"}) {
    if (!basemap.HasField(name)) continue;  // reported where it is used
    char type = basemap.Get(name).type;
    if (type == 'N' || type == 'F') continue;
    platform::RaiseError({"DBF", platform::kErrFieldType,
                          "field " + platform::Upper(name) + " of tarnwick.dbf is of type " +
                              std::string(1, type) + ", not numeric",
                          "DBUSEAREA", ""});
  }
}

}  // namespace

bool MatchOverlay(Run& run) {
  platform::SetPlace("TARNWICK: overlay matching");
  run.areas.Select(2);
  if (!platform::FileExists("tarnwick.dbf")) {
    run.console.Clear();
    run.console.SayAt(10, 10, " There is no file tarnwick.dbf.        ");
    run.console.SayAt(11, 10, " The program will therefore terminate. ");
    run.console.Wait();
    return false;
  }
  platform::WorkArea& basemap = run.areas.Area(2);
  basemap.Use("tarnwick");
  CheckNumericFields(basemap);
  basemap.CopyTo("overlay");

  platform::WorkArea& overlay = run.areas.Select(3);
  overlay.Use("overlay");
  overlay.Eval([&] { overlay.Replace("weight", 0.01); });
  overlay.CreateIndex("so3", "upper(substr(title,1,100))");

  platform::WorkArea& journals = run.areas.Select(1);
  // Counts of the map journals credited in this run, by record number: two
  // spellings of one journal ("Nature", "NATURE") add up; the base map's own
  // `npubl` is replaced by the first credit.
  std::unordered_map<long, long> credited;
  while (!journals.Eof()) {
    std::string vso = platform::Trim(platform::Upper(platform::Substr(journals.Get("so").text, 1, 100)));
    long n = static_cast<long>(platform::Val(journals.Get("number").text));
    run.areas.Select(3);
    // An empty title matches no map journal.
    bool found = !vso.empty() &&
                 overlay.Seek(overlay.HasIndex() ? ExactKey(vso, overlay.IndexKeyLength()) : vso);
    if (found) {
      long total = (credited[overlay.RecNo()] += n);
      overlay.Replace("weight", std::log(static_cast<double>(total) + 1) / std::log(4.0));
      overlay.Replace("npubl", static_cast<double>(total));
    }
    run.areas.Select(1);
    journals.Skip();
  }
  return true;
}
