// The journal count of step 5 without walking `journals` in `so` order:
// equal titles have equal keys, and records of equal key lie in `so` order
// as they lie in the table, so a walk in table order that follows every key
// on its own finds the same runs. The table is then counted, packed and
// indexed on `so` as the walk in `so` order leaves it.
#include <string>
#include <unordered_map>
#include <vector>

#include "tarnwick.h"

namespace {

constexpr size_t kKeyLength = 100;  // substr(so,1,100)

}  // namespace

bool CountJournalsInOneWalk(platform::WorkArea& journals) {
  // The steps create "so.idx" before they count; when it cannot be made,
  // they go that way and report it.
  int probe = platform::FCreate("so.idx");
  if (probe < 0) return false;
  platform::FClose(probe);

  // The run that each key has reached: its title and its place in `counts`.
  struct KeyRun {
    std::string title;
    size_t run = 0;
  };
  std::unordered_map<std::string, KeyRun> runs;
  std::vector<long> counts;        // the length of every run, in table order of its first record
  std::vector<bool> begins_a_run;  // for every record
  for (journals.GoTop(); !journals.Eof(); journals.Skip()) {
    std::string so = journals.Get("so").text;
    std::string title = platform::Trim(so);
    auto [at, fresh] = runs.try_emplace(so.substr(0, kKeyLength));
    if (!fresh && at->second.title == title) {
      ++counts[at->second.run];
      begins_a_run.push_back(false);
      continue;
    }
    at->second = KeyRun{std::move(title), counts.size()};
    counts.push_back(1);
    begins_a_run.push_back(true);
  }

  size_t run = 0;
  size_t record = 0;
  for (journals.GoTop(); !journals.Eof(); journals.Skip(), ++record) {
    if (begins_a_run[record]) {
      journals.Replace("number", platform::LTrim(platform::StrNatural(static_cast<double>(counts[run++]), 10, 0)));
    } else {
      journals.Delete();
    }
  }
  journals.Pack();
  journals.CreateIndex("so", "substr(so,1,100)");
  return true;
}
