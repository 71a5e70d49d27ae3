#include "platform/dbf_table.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/little_endian.h"
#include "platform/low_file.h"

namespace platform {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kSmallPage = 4096;

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < kHugePage) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  // The heap's free memory goes back first, so that the new block does not
  // add to memory the heap keeps but no longer uses.
  ::malloc_trim(0);
  const size_t length = RoundUp(bytes, kSmallPage);
  // A huge page more, so that the block can start on a huge-page boundary.
  const size_t mapped = length + kHugePage;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(raw, aligned - start);
  if (start + mapped > aligned + length) {
    ::munmap(reinterpret_cast<void*>(aligned + length), start + mapped - (aligned + length));
  }
  // Only whole huge pages: a last, partly used one would hold memory that
  // nothing uses.
  ::madvise(reinterpret_cast<void*>(aligned), bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* p, size_t bytes) {
  if (p == nullptr) return;
  if (bytes < kHugePage) {
    std::free(p);
    return;
  }
  ::munmap(p, RoundUp(bytes, kSmallPage));
}

namespace {

// A walk in physical order (and appending, and the pack) streams the table
// through a window of this size, whatever the table's size.
constexpr size_t kStreamBytes = 1u << 20;
// The first jump (a go-to, a walk in index order, a seek) into a table up to
// this size reads it whole, and later jumps are served from memory; a jump
// into a larger table reads a small window.
constexpr size_t kWholeBytes = 32u << 20;
constexpr size_t kJumpBytes = 16u << 10;

// Version bytes that other programs write and that we read with a warning.
constexpr uint8_t kForeignVersions[] = {0x30, 0x31, 0x8B, 0xF5, 0xFB};

// Reads exactly n bytes at `offset`; false when the file holds fewer.
bool ReadAt(int fd, int64_t offset, char* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, data + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

bool OwnVersion(uint8_t v) { return (v & 0x03) == 0x03 && (v & 0x4C) == 0; }

bool ForeignVersion(uint8_t v) {
  return std::find(std::begin(kForeignVersions), std::end(kForeignVersions), v) !=
         std::end(kForeignVersions);
}

bool SaneNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void PutDate(char* header) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  header[1] = static_cast<char>(local.tm_year & 0xFF);
  header[2] = static_cast<char>(local.tm_mon + 1);
  header[3] = static_cast<char>(local.tm_mday);
}

}  // namespace

std::string MemoPath(const std::string& table_path) {
  size_t slash = table_path.rfind('/');
  size_t dot = table_path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return table_path + ".dbt";
  }
  return table_path.substr(0, dot) + ".dbt";
}

std::string DbfHeaderFor(std::vector<DbfField>& fields, uint32_t record_count) {
  if (fields.empty() || fields.size() > 2046) return "";
  bool memo = false;
  long record_length = 1;
  for (DbfField& f : fields) {
    if (f.name.empty() || f.name.size() > 10) return "";
    if (f.width < 1 || (f.type != 'C' && f.width > 255)) return "";
    if (f.decimals < 0 || f.decimals > 255) return "";
    if (f.type == 'M') memo = true;
    f.offset = static_cast<int>(record_length);
    record_length += f.width;
    if (record_length > 65535) return "";
  }
  size_t header_length = 32 * (fields.size() + 1) + 1;
  std::string header(header_length, '\0');
  header[0] = static_cast<char>(memo ? 0x83 : 0x03);
  PutDate(header.data());
  PutLe(header.data() + 4, record_count, 4);
  PutLe(header.data() + 8, static_cast<uint32_t>(header_length), 2);
  PutLe(header.data() + 10, static_cast<uint32_t>(record_length), 2);
  header[31] = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    char* d = header.data() + 32 * (i + 1);
    std::memcpy(d, fields[i].name.data(), fields[i].name.size());
    d[11] = fields[i].type;
    d[16] = static_cast<char>(fields[i].width & 0xFF);
    d[17] = static_cast<char>(fields[i].type == 'C' ? (fields[i].width >> 8) & 0xFF
                                                    : fields[i].decimals);
  }
  header[header_length - 1] = 0x0D;
  return header;
}

int OpenLocked(const std::string& path, bool create, bool* locked) {
  *locked = false;
  if (create) {
    // A table that another program holds is not replaced under it; any
    // other file or link of that name is removed and the table made anew.
    int old = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (old >= 0) {
      *locked = ::flock(old, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
      ::close(old);
      if (*locked) return -1;
    }
  }
  int fd = create ? CreateAnew(path, true) : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && !create && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *locked = errno == EWOULDBLOCK;
    ::close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<DbfTable> DbfTable::Open(const std::string& path, DbfOpenStatus* status) {
  bool locked = false;
  int fd = OpenLocked(path, false, &locked);
  if (fd < 0) {
    *status = locked ? DbfOpenStatus::kLocked : DbfOpenStatus::kMissing;
    return nullptr;
  }
  std::unique_ptr<DbfTable> table(new DbfTable());
  table->path_ = path;
  table->fd_ = fd;
  table->writable_ = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;

  *status = DbfOpenStatus::kNotATable;
  struct stat st;
  if (::fstat(fd, &st) != 0) return nullptr;
  const int64_t file_size = st.st_size;

  unsigned char fixed[32];
  if (file_size < 32 || !ReadAt(fd, 0, reinterpret_cast<char*>(fixed), 32)) return nullptr;
  const uint8_t version = fixed[0];
  const bool own = OwnVersion(version);
  if (!own && !ForeignVersion(version)) return nullptr;
  const uint32_t count = GetLe(reinterpret_cast<const char*>(fixed) + 4, 4);
  const int header_length = static_cast<int>(GetLe(reinterpret_cast<const char*>(fixed) + 8, 2));
  const int record_length = static_cast<int>(GetLe(reinterpret_cast<const char*>(fixed) + 10, 2));
  // The smallest table: the header, one descriptor and the terminator.
  if (header_length < 65 || header_length > file_size || record_length < 2) return nullptr;

  std::string header(static_cast<size_t>(header_length), '\0');
  if (!ReadAt(fd, 0, header.data(), header.size())) return nullptr;
  const auto* h = reinterpret_cast<const unsigned char*>(header.data());

  std::vector<DbfField> fields;
  int offset = 1;
  int pos = 32;
  for (;;) {
    if (pos >= header_length) return nullptr;  // no terminator
    if (h[pos] == 0x0D) break;
    if (pos + 32 > header_length) return nullptr;
    const unsigned char* d = h + pos;
    DbfField f;
    int name_length = 0;
    while (name_length < 11 && d[name_length] != 0) ++name_length;
    if (name_length == 0) return nullptr;
    for (int i = 0; i < name_length; ++i) {
      if (!SaneNameByte(d[i])) return nullptr;
    }
    f.name.assign(reinterpret_cast<const char*>(d), static_cast<size_t>(name_length));
    f.type = static_cast<char>(d[11]);
    if (f.type < 'A' || f.type > 'Z') return nullptr;
    if (f.type == 'C') {
      f.width = d[16] + 256 * d[17];
    } else {
      f.width = d[16];
      f.decimals = d[17];
      if ((f.type == 'N' || f.type == 'F') && f.decimals > 0 && f.decimals >= f.width) {
        return nullptr;
      }
    }
    if (f.width <= 0) return nullptr;
    f.offset = offset;
    offset += f.width;
    if (offset > record_length) return nullptr;
    fields.push_back(std::move(f));
    pos += 32;
  }
  if (fields.empty() || offset != record_length) return nullptr;
  if (header_length + static_cast<int64_t>(count) * record_length > file_size) return nullptr;

  if (own && (version & 0x80)) {
    struct stat memo;
    if (::stat(MemoPath(path).c_str(), &memo) != 0 || !S_ISREG(memo.st_mode)) {
      *status = DbfOpenStatus::kMemoMissing;
      return nullptr;
    }
  }

  table->header_length_ = header_length;
  table->record_length_ = record_length;
  table->count_ = table->disk_count_ = static_cast<long>(count);
  table->fields_ = std::move(fields);
  table->byte31_ = fixed[31];
  std::memcpy(table->fixed_header_, fixed, 32);
  *status = own ? DbfOpenStatus::kOk : DbfOpenStatus::kForeign;
  return table;
}

std::unique_ptr<DbfTable> DbfTable::Create(const std::string& path, std::vector<DbfField> fields,
                                           DbfCreateStatus* status) {
  std::string header = DbfHeaderFor(fields, 0);
  if (header.empty()) {
    *status = DbfCreateStatus::kInvalidStructure;
    return nullptr;
  }
  bool locked = false;
  int fd = OpenLocked(path, true, &locked);
  *status = locked ? DbfCreateStatus::kLocked : DbfCreateStatus::kCannotCreate;
  if (fd < 0) return nullptr;
  std::unique_ptr<DbfTable> table(new DbfTable());
  table->path_ = path;
  table->fd_ = fd;
  table->writable_ = true;
  if (::ftruncate(fd, 0) != 0) return nullptr;
  table->header_length_ = static_cast<int>(header.size());
  table->record_length_ = static_cast<int>(GetLe(header.data() + 10, 2));
  table->fields_ = std::move(fields);
  table->byte31_ = 1;
  std::memcpy(table->fixed_header_, header.data(), 32);
  if (!table->WriteAt(0, header.data(), header.size())) {
    *status = DbfCreateStatus::kHeaderNotWritten;
    return nullptr;
  }
  if (table->has_memo()) {
    // An empty memo file: its header block says block 1 is the next free.
    std::string memo(512, '\0');
    memo[0] = 1;
    int memo_fd = CreateAnew(MemoPath(path), false);
    if (memo_fd < 0) return nullptr;
    bool written = WriteBytes(memo_fd, memo.data(), memo.size()) == static_cast<long>(memo.size());
    if (CloseWritten(memo_fd) != 0) written = false;
    *status = written ? DbfCreateStatus::kOk : DbfCreateStatus::kMemoNotWritten;
    return table;
  }
  *status = DbfCreateStatus::kOk;
  return table;
}

DbfTable::~DbfTable() { Close(); }

bool DbfTable::has_memo() const {
  return std::any_of(fields_.begin(), fields_.end(), [](const DbfField& f) { return f.type == 'M'; });
}

int DbfTable::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& n = fields_[i].name;
    if (n.size() != name.size()) continue;
    // Field names are letters, digits and '_': folding a-z is enough.
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    bool same = true;
    for (size_t k = 0; k < n.size() && same; ++k) same = fold(n[k]) == fold(name[k]);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

const char* DbfTable::Record(long recno) {
  if (recno < 1 || recno > count_ || fd_ < 0) return nullptr;
  if (recno < win_first_ || recno >= win_first_ + win_count_) {
    if (!Load(recno)) return nullptr;
  }
  return window_.data() + static_cast<size_t>(recno - win_first_) * record_length_;
}

char* DbfTable::MutableRecord(long recno) {
  const char* record = Record(recno);
  if (record == nullptr) return nullptr;
  size_t lo = static_cast<size_t>(recno - win_first_) * record_length_;
  if (dirty_hi_ <= dirty_lo_) {
    dirty_lo_ = lo;
    dirty_hi_ = lo + record_length_;
  } else {
    dirty_lo_ = std::min(dirty_lo_, lo);
    dirty_hi_ = std::max(dirty_hi_, lo + record_length_);
  }
  header_dirty_ = true;
  ++records_written_;
  return window_.data() + lo;
}

bool DbfTable::Load(long recno) {
  WriteWindow();
  if (recno > count_) return false;  // taken by a write that failed
  const size_t length = static_cast<size_t>(record_length_);
  auto records = [length](size_t bytes) { return static_cast<long>(std::max<size_t>(1, bytes / length)); };
  // A move to record 1 starts a walk as well: a go-to-top streams.
  const bool walk = recno == 1 || (win_count_ > 0 && recno == win_first_ + win_count_);
  long first = recno;
  long n;
  if (walk) {
    n = std::min(records(kStreamBytes), count_ - recno + 1);  // read ahead
  } else if (count_ <= records(kWholeBytes)) {
    first = 1;  // jumps into a table that fits: read it whole, once
    n = count_;
  } else {
    n = std::min(records(kJumpBytes), count_ - recno + 1);
  }
  window_.resize(static_cast<size_t>(n) * length);
  win_first_ = first;
  win_count_ = n;
  if (!ReadAt(fd_, RecordOffset(first), window_.data(), window_.size())) {
    // The file shrank under us: what cannot be read reads as blank.
    struct stat st;
    int64_t have = ::fstat(fd_, &st) == 0 ? st.st_size - RecordOffset(first) : 0;
    have = std::clamp<int64_t>(have, 0, static_cast<int64_t>(window_.size()));
    std::fill(window_.begin() + have, window_.end(), ' ');
  }
  return true;
}

void DbfTable::WriteWindow() {
  if (dirty_hi_ <= dirty_lo_) return;
  const size_t lo = dirty_lo_, hi = dirty_hi_;
  dirty_lo_ = dirty_hi_ = 0;
  const long last = win_first_ + win_count_ - 1;
  if (WriteAt(RecordOffset(win_first_) + static_cast<int64_t>(lo), window_.data() + lo, hi - lo)) {
    disk_count_ = std::max(disk_count_, last);
    return;
  }
  // From here on the table is what its file holds: the records that reached
  // it whole stay, those after them are gone (every record past the file's
  // count is in the window), and the window's changes that did not reach it
  // are dropped with the window.
  struct stat st;
  if (::fstat(fd_, &st) == 0) {
    const int64_t whole = (st.st_size - header_length_) / record_length_;
    disk_count_ = static_cast<long>(std::clamp<int64_t>(whole, 0, std::max(disk_count_, last)));
  }
  count_ = disk_count_;
  // What was written of a record cut short goes (should that fail, the
  // header still counts only the whole records).
  [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(RecordOffset(count_ + 1)));
  window_.clear();
  win_first_ = count_ + 1;
  win_count_ = 0;
  header_dirty_ = true;
}

bool DbfTable::WriteAt(int64_t offset, const char* data, size_t n) {
  wrote_ = true;
  long written = -1;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset)) {
    written = WriteBytes(fd_, data, n);
  }
  if (written == static_cast<long>(n)) return true;
  ++failed_writes_;
  return false;
}

long DbfTable::Append() {
  const size_t length = static_cast<size_t>(record_length_);
  const long capacity = static_cast<long>(std::max<size_t>(1, kStreamBytes / length));
  if (win_count_ == 0 || win_first_ + win_count_ != count_ + 1 || win_count_ >= capacity) {
    // A write of the window that fails lowers the count: the new record is
    // numbered after it.
    WriteWindow();
    window_.clear();
    win_first_ = count_ + 1;
    win_count_ = 0;
  }
  const long recno = count_ + 1;
  if (window_.capacity() < static_cast<size_t>(capacity) * length) {
    window_.reserve(static_cast<size_t>(capacity) * length);
  }
  size_t lo = static_cast<size_t>(win_count_) * length;
  window_.resize(lo + length);
  std::memset(window_.data() + lo, ' ', length);
  ++win_count_;
  ++count_;
  if (dirty_hi_ <= dirty_lo_) dirty_lo_ = lo;
  dirty_hi_ = lo + length;
  header_dirty_ = true;
  ++records_written_;
  return recno;
}

void DbfTable::AppendCopy(const char* bytes) {
  long recno = Append();
  --records_written_;
  std::memcpy(window_.data() + static_cast<size_t>(recno - win_first_) * static_cast<size_t>(record_length_),
              bytes, static_cast<size_t>(record_length_));
}

MemoCopyStatus DbfTable::CopyMemoTo(const std::string& table_path) const {
  MemoCopyStatus status;
  int in = FOpen(MemoPath(path_));
  int out = CreateAnew(MemoPath(table_path), false);
  status.source_opened = in >= 0;
  status.target_created = out >= 0;
  if (out >= 0 && in < 0) {
    std::string empty(512, '\0');
    empty[0] = 1;  // the next free block
    status.written = WriteBytes(out, empty.data(), empty.size()) == static_cast<long>(empty.size());
  }
  std::string block(1u << 16, '\0');
  int n;
  while (status.written && in >= 0 && out >= 0 && (n = FRead(in, block, static_cast<int>(block.size()))) > 0) {
    status.written = WriteBytes(out, block.data(), static_cast<size_t>(n)) == n;
  }
  FClose(in);
  if (out >= 0 && CloseWritten(out) != 0) status.written = false;
  return status;
}

bool DbfTable::Pack() {
  if (fd_ < 0) return true;
  const int failed_before = failed_writes_;
  WriteWindow();
  const size_t length = static_cast<size_t>(record_length_);
  const long capacity = static_cast<long>(std::max<size_t>(1, kStreamBytes / length));
  long next = 1;  // where the next kept record goes
  for (long first = 1; first <= count_;) {
    long n = std::min(capacity, count_ - first + 1);
    window_.resize(static_cast<size_t>(n) * length);
    if (!ReadAt(fd_, RecordOffset(first), window_.data(), window_.size())) break;
    size_t out = 0;
    for (long i = 0; i < n; ++i) {
      const char* record = window_.data() + static_cast<size_t>(i) * length;
      if (record[0] == '*') continue;
      if (out != static_cast<size_t>(i) * length) std::memmove(window_.data() + out, record, length);
      out += length;
    }
    long kept = static_cast<long>(out / length);
    // Records still in their place need no write. The write never passes
    // the bytes already read, so packing in place is safe.
    if (kept > 0 && !(next == first && kept == n)) {
      if (!WriteAt(RecordOffset(next), window_.data(), out)) break;
    }
    next += kept;
    first += n;
  }
  count_ = disk_count_ = next - 1;
  window_.clear();
  window_.shrink_to_fit();  // a table read whole before may be much smaller now
  win_first_ = 1;
  win_count_ = 0;
  if (::ftruncate(fd_, static_cast<off_t>(RecordOffset(next))) != 0) ++failed_writes_;
  header_dirty_ = true;
  records_written_ += count_;
  CommitHeader();
  return failed_writes_ == failed_before;
}

void DbfTable::DiscardRecords() {
  if (fd_ < 0) return;
  window_.clear();
  win_first_ = 1;
  win_count_ = 0;
  dirty_lo_ = dirty_hi_ = 0;
  count_ = disk_count_ = 0;
  records_written_ = 0;
  header_dirty_ = false;
  failed_writes_ = 0;  // of records that are dropped now anyway
  if (::ftruncate(fd_, header_length_) != 0) ++failed_writes_;
}

void DbfTable::CommitHeader() {
  if (!header_dirty_ || fd_ < 0) return;
  header_dirty_ = false;
  // Byte 31 counts the records written, going on at 2 after 255.
  long advanced = byte31_ + records_written_;
  if (advanced > 255) advanced = 2 + (advanced - 256) % 254;
  byte31_ = static_cast<uint8_t>(advanced);
  records_written_ = 0;
  char* h = reinterpret_cast<char*>(fixed_header_);
  PutDate(h);
  PutLe(h + 4, static_cast<uint32_t>(count_), 4);
  h[31] = static_cast<char>(byte31_);
  WriteAt(0, h, 32);
}

void DbfTable::Flush() {
  if (fd_ < 0) return;
  WriteWindow();
  CommitHeader();
}

void DbfTable::Close() {
  if (fd_ < 0) return;
  Flush();
  // A write error that shows only at the close is a failed write too.
  if (CloseWritten(fd_) != 0 && wrote_) ++failed_writes_;
  fd_ = -1;
  window_.clear();
  window_.shrink_to_fit();
  win_count_ = 0;
}

}  // namespace platform
