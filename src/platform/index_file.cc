/*
 * Keeps a sorted index in memory as one string of fixed-width keys beside a parallel vector of
 * record numbers, so entry i is Key(i) with recnos_[i]. It is built with Clear, Reserve, one Add
 * per record and a single Sort, then kept in order by Insert, Remove and RemovePast, which place
 * entries through the binary search in Find. Every key is cut or space-padded to key_length_ bytes
 * on the way in, so keys_ holds size() * key_length_ bytes. Write and Read move the whole index to
 * and from disk.
 */
#include "platform/index_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/little_endian.h"
#include "platform/low_file.h"

namespace platform {

namespace {

constexpr char kMagic[8] = {'T', 'W', 'I', 'D', 'X', '0', '1', '\n'};

// Orders by bytes, then by length, so a prefix sorts first: "ab" against "abc" gives -1. The n ==
// 0 test keeps memcmp from being called on an empty view.
int CompareBytes(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);  // memcmp is unsigned
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

// A negative key length is taken as 0, which makes every key empty.
IndexFile::IndexFile(std::string path, std::string key_text, int key_length)
    : path_(std::move(path)), key_text_(std::move(key_text)), key_length_(std::max(0, key_length)) {}

// Cuts or space-pads the key to exactly key_length_ bytes: with length 4, "ab" becomes "ab  " and
// "abcdef" becomes "abcd".
std::string IndexFile::Fit(std::string_view key) const {
  std::string fitted(key.substr(0, static_cast<size_t>(key_length_)));
  fitted.resize(static_cast<size_t>(key_length_), ' ');
  return fitted;
}

int IndexFile::Compare(size_t i, std::string_view key, long recno) const {
  int c = CompareBytes(Key(i), key);
  if (c != 0) return c;
  long r = RecNo(i);
  return r < recno ? -1 : (r > recno ? 1 : 0);
}

void IndexFile::Clear() {
  keys_.clear();
  recnos_.clear();
}

void IndexFile::Reserve(size_t entries) {
  keys_.reserve(entries * static_cast<size_t>(key_length_));
  recnos_.reserve(entries);
}

// Pads the same way Fit does, but appends straight into keys_ without a temporary string.
void IndexFile::Add(std::string_view key, long recno) {
  const size_t length = static_cast<size_t>(key_length_);
  const size_t n = std::min(key.size(), length);
  keys_.append(key.data(), n);
  keys_.append(length - n, ' ');
  recnos_.push_back(static_cast<uint32_t>(recno));
}

void IndexFile::Sort() {
  // Entries differ at least in their record numbers, so any sort gives the
  // one order.
  std::vector<uint32_t> order(recnos_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    int c = CompareBytes(Key(a), Key(b));
    return c != 0 ? c < 0 : recnos_[a] < recnos_[b];
  });
  // Entry order[i] goes to place i. Following each cycle of that permutation
  // moves every entry once with one entry of room, so the keys are never held
  // twice.
  const size_t length = static_cast<size_t>(key_length_);
  std::string key(length, ' ');
  for (size_t i = 0; i < order.size(); ++i) {
    // Places already holding their own entry are skipped. For order = [2,0,1], i = 0 saves entry
    // 0, copies entry 2 to place 0 and then entry 1 to place 2, finds order[1] == 0 and stores the
    // saved entry at place 1. Setting order[j] = j marks a place as done, so later values of i
    // skip the rest of the cycle.
    if (order[i] == i) continue;
    key.assign(Key(i));
    uint32_t recno = recnos_[i];
    size_t j = i;
    for (;;) {
      size_t from = order[j];
      order[j] = static_cast<uint32_t>(j);
      if (from == i) break;
      keys_.replace(j * length, length, Key(from));
      recnos_[j] = recnos_[from];
      j = from;
    }
    keys_.replace(j * length, length, key);
    recnos_[j] = recno;
  }
}

// A lower bound on (fitted key, record number): the first entry not below the pair, or size() when
// every entry is below it.
size_t IndexFile::Find(std::string_view key, long recno) const {
  std::string fitted = Fit(key);
  size_t lo = 0, hi = size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (Compare(mid, fitted, recno) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

void IndexFile::Insert(std::string_view key, long recno) {
  size_t at = Find(key, recno);
  // Inserting at the lower bound puts an identical pair in front of any existing one.
  keys_.insert(at * static_cast<size_t>(key_length_), Fit(key));
  recnos_.insert(recnos_.begin() + static_cast<long>(at), static_cast<uint32_t>(recno));
}

void IndexFile::Remove(std::string_view key, long recno) {
  size_t at = Find(key, recno);
  // Nothing changes when the exact pair is absent.
  if (at >= size() || Compare(at, Fit(key), recno) != 0) return;
  keys_.erase(at * static_cast<size_t>(key_length_), static_cast<size_t>(key_length_));
  recnos_.erase(recnos_.begin() + static_cast<long>(at));
}

void IndexFile::RemovePast(long records) {
  const size_t length = static_cast<size_t>(key_length_);
  size_t kept = 0;
  for (size_t i = 0; i < recnos_.size(); ++i) {
    // Keeps only record numbers up to `records`. With records = 3, entries for records 1 to 3
    // slide down in order and all others are dropped.
    if (static_cast<long>(recnos_[i]) > records) continue;
    if (kept != i) {
      std::memmove(keys_.data() + kept * length, keys_.data() + i * length, length);
      recnos_[kept] = recnos_[i];
    }
    ++kept;
  }
  keys_.resize(kept * length);
  recnos_.resize(kept);
}

size_t IndexFile::Seek(std::string_view text) const {
  // Only the first min(text length, key length) bytes are compared. Empty text therefore matches
  // entry 0 whenever the index has any entries.
  const size_t length = std::min(text.size(), static_cast<size_t>(key_length_));
  const std::string_view wanted = text.substr(0, length);
  size_t lo = 0, hi = size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (CompareBytes(Key(mid).substr(0, length), wanted) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < size() && Key(lo).substr(0, length) == wanted) return lo;
  return size();
}

IndexWriteStatus IndexFile::Write() const {
  int fd = CreateAnew(path_, false);
  if (fd < 0) return IndexWriteStatus::kCannotCreate;
  std::string out(kMagic, sizeof kMagic);
  AppendLe(out, static_cast<uint32_t>(key_length_), 4);
  AppendLe(out, static_cast<uint32_t>(size()), 4);
  AppendLe(out, static_cast<uint32_t>(key_text_.size()), 2);
  out += key_text_.substr(0, 0xFFFF);
  constexpr size_t kBlock = 1u << 20;
  bool ok = true;
  // The extra pass at i == size() flushes what remains. In between, output is written in blocks of
  // about 1 MiB. After the first short write the loop stops, but the handle is still closed.
  for (size_t i = 0; i <= size() && ok; ++i) {
    if (i == size() || out.size() >= kBlock) {
      ok = WriteBytes(fd, out.data(), out.size()) == static_cast<long>(out.size());
      out.clear();
    }
    if (i < size()) {
      AppendLe(out, recnos_[i], 4);
      out += Key(i);
    }
  }
  if (CloseWritten(fd) != 0) ok = false;
  return ok ? IndexWriteStatus::kWritten : IndexWriteStatus::kWriteFailed;
}

std::unique_ptr<IndexFile> IndexFile::Read(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::string bytes;
  char buffer[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  if (bytes.size() < 18 || bytes.compare(0, 8, kMagic, 8) != 0) return nullptr;
  uint64_t key_length = GetLe(bytes.data() + 8, 4);
  uint64_t count = GetLe(bytes.data() + 12, 4);
  uint64_t text_length = GetLe(bytes.data() + 16, 2);
  // The file size must equal the header, text and entries exactly, so a truncated or padded file
  // is refused. The products fit in 64 bits because count is below 2^32 and key_length is at most
  // 0xFFFF.
  if (key_length > 0xFFFF || 18 + text_length + count * (4 + key_length) != bytes.size()) return nullptr;
  auto index = std::make_unique<IndexFile>(path, bytes.substr(18, text_length), static_cast<int>(key_length));
  size_t at = 18 + text_length;
  for (uint64_t i = 0; i < count; ++i) {
    index->recnos_.push_back(GetLe(bytes.data() + at, 4));
    index->keys_.append(bytes, at + 4, key_length);
    at += 4 + key_length;
  }
  return index;
}

}  // namespace platform
