// The journal count of step 5 without walking `journals` in `so` order:
// equal titles have equal keys, and records of equal key lie in `so` order
// as they lie in the table, so a walk in table order that follows every key
// on its own finds the same runs. The table is then counted, packed and
// indexed on `so` as the walk in `so` order leaves it.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tarnwick.h"

namespace {

constexpr size_t kKeyLength = 100;  // substr(so,1,100)

// The run each key has reached: the title of its first record, which gives
// the key too, and the run's number. Kept compact (one buffer of titles and
// a table of slots) so that the walk's memory stays small.
class KeyRuns {
 public:
  // Whether a record with `key` and trimmed `title` continues its key's
  // run (run() then names it); if not, `title` begins run `next` of the key.
  bool Continues(std::string_view key, std::string_view title, size_t next) {
    if (2 * (entries_.size() + 1) > slots_.size()) Grow();
    size_t at = std::hash<std::string_view>()(key) & (slots_.size() - 1);
    while (slots_[at] != 0) {
      Entry& e = entries_[slots_[at] - 1];
      if (KeyIs(e, key)) {
        found_ = slots_[at] - 1;
        if (TitleOf(e) == title) return true;
        e = Entry{titles_.size(), title.size(), next};
        titles_.append(title);
        return false;
      }
      at = (at + 1) & (slots_.size() - 1);
    }
    entries_.push_back(Entry{titles_.size(), title.size(), next});
    titles_.append(title);
    slots_[at] = entries_.size();
    found_ = entries_.size() - 1;
    return false;
  }
  size_t run() const { return entries_[found_].run; }

 private:
  struct Entry {
    size_t title_at, title_length, run;
  };
  std::string_view TitleOf(const Entry& e) const {
    return std::string_view(titles_).substr(e.title_at, e.title_length);
  }
  // Whether `key` is the first kKeyLength bytes of the title padded with
  // blanks.
  bool KeyIs(const Entry& e, std::string_view key) const {
    std::string_view head = TitleOf(e).substr(0, kKeyLength);
    return key.substr(0, head.size()) == head && key.find_first_not_of(' ', head.size()) == std::string_view::npos;
  }
  std::string KeyOf(const Entry& e) const {
    std::string key(TitleOf(e).substr(0, kKeyLength));
    key.resize(kKeyLength, ' ');
    return key;
  }
  void Grow() {
    slots_.assign(std::max<size_t>(1024, 2 * slots_.size()), 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
      size_t at = std::hash<std::string>()(KeyOf(entries_[i])) & (slots_.size() - 1);
      while (slots_[at] != 0) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = i + 1;
    }
  }

  std::string titles_;         // every run's title, back to back
  std::vector<Entry> entries_;  // one per key
  std::vector<size_t> slots_;   // entry number + 1, 0 when free
  size_t found_ = 0;
};

}  // namespace

bool CountJournalsInOneWalk(platform::WorkArea& journals) {
  // The steps create "so.idx" before they count; when it cannot be made,
  // they go that way and report it.
  if (!platform::IndexFileCreatable(work::kTitleIndex)) return false;

  std::vector<long> counts;        // the length of every run, in table order of its first record
  std::vector<bool> begins_a_run;  // for every record
  KeyRuns key_runs;
  for (journals.GoTop(); !journals.Eof(); journals.Skip()) {
    std::string so = journals.Get(work::kTitleField).text;
    std::string_view title = so;
    while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
    if (key_runs.Continues(std::string_view(so).substr(0, kKeyLength), title, counts.size())) {
      ++counts[key_runs.run()];
      begins_a_run.push_back(false);
    } else {
      counts.push_back(1);
      begins_a_run.push_back(true);
    }
  }

  size_t run = 0;
  size_t record = 0;
  for (journals.GoTop(); !journals.Eof(); journals.Skip(), ++record) {
    if (begins_a_run[record]) {
      journals.Replace(work::kCountField, platform::LTrim(platform::StrNatural(static_cast<double>(counts[run++]), 10, 0)));
    } else {
      journals.Delete();
    }
  }
  journals.Pack();
  journals.CreateIndex(work::kTitleIndex, work::kTitleIndexKey);
  return true;
}
