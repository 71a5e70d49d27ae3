// One table file in the dBASE III layout: header decoding with every length
// checked against the file, buffered record reading and writing, appending,
// packing in place and the commit of the header fields.
//
// Records are reached through one window of consecutive records held in
// memory. A walk in physical order streams the table through a small window;
// the first jump (a go-to, a walk in index order) into a table of moderate
// size reads it whole, and a jump into a larger one reads a small window.
// Changed and appended records stay in the window and reach the file when the
// window moves, on Flush and on Close; the header's record count, date and
// byte 31 are committed on Flush and Close when anything was written. Memory
// stays bounded by the window, whatever the table's size.
#ifndef TARNWICK_PLATFORM_DBF_TABLE_H_
#define TARNWICK_PLATFORM_DBF_TABLE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct DbfField {
  std::string name;  // as stored (our tables: upper case)
  char type = 'C';   // 'C', 'N', 'F', 'D', 'L', 'M' (others kept as bytes)
  int width = 0;     // a character field's full width (high byte included)
  int decimals = 0;  // numeric fields only; 0 for character fields
  int offset = 0;    // of the field's bytes inside the record (flag = 0)
};

// Why a create failed; the caller turns it into the runtime error.
enum class DbfCreateStatus {
  kOk,
  kInvalidStructure,  // no field, a width out of range, a record too long
  kLocked,            // a table of that name held open elsewhere
  kCannotCreate,      // the file (or its memo file) cannot be made
  kHeaderNotWritten,  // made, but its header did not reach it
  kMemoNotWritten     // made and open, but its empty memo file was cut short
};

// Why an open failed; the caller turns it into the runtime error.
enum class DbfOpenStatus {
  kOk,
  kForeign,     // opened, but written by another program (a warning)
  kMissing,     // no such file, or it cannot be opened
  kNotATable,   // header or lengths inconsistent, unknown version byte
  kLocked,      // held open for exclusive use elsewhere
  kMemoMissing  // a memo table without its ".dbt" file beside it
};

// Header length, record length and descriptor bytes for `fields` in our
// layout (offsets of `fields` are filled in). Empty when the structure cannot
// be written (no field, a width out of range, a record longer than 65,535).
std::string DbfHeaderFor(std::vector<DbfField>& fields, uint32_t record_count);

// The memo file of the table `table_path`: its extension replaced by (or,
// without one, extended with) ".dbt".
std::string MemoPath(const std::string& table_path);

// What became of a copy of a table's memo file.
struct MemoCopyStatus {
  bool source_opened = true;   // the table's memo file could be read
  bool target_created = true;  // the copy's memo file could be made
  bool written = true;         // every byte reached the copy
};

// Opens `path` for reading and writing (reading only when the file allows
// nothing else) and locks it with flock(LOCK_EX | LOCK_NB). With `create`
// the file is made anew, a file or link of that name removed first, unless
// another program holds it locked. Returns the open handle, or -1 with
// `locked` set when another open file holds the lock.
int OpenLocked(const std::string& path, bool create, bool* locked);

// Memory for large buffers: from a few MB on, in huge pages where the system
// offers them, so that the first touch of a fresh table window costs one
// fault per 2 MB instead of one per 4 KB; smaller ones from the heap.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* p, size_t bytes);

// Bytes whose growth leaves the new bytes unset: the window's records are
// always read or written whole before they are used, and setting fresh
// memory first would touch every page twice.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) {}
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { FreeLarge(p, n * sizeof(T)); }
};

class DbfTable {
 public:
  // Opens an existing table. On failure returns nullptr and sets `status`.
  static std::unique_ptr<DbfTable> Open(const std::string& path, DbfOpenStatus* status);
  // Creates the empty table `path` with `fields` (replacing a file of that
  // name, which must not be locked elsewhere), left open. On failure returns
  // nullptr and sets `status`; a table is returned with kOk, or with
  // kMemoNotWritten.
  static std::unique_ptr<DbfTable> Create(const std::string& path, std::vector<DbfField> fields,
                                          DbfCreateStatus* status);

  ~DbfTable();  // Close()
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  const std::string& path() const { return path_; }
  const std::vector<DbfField>& fields() const { return fields_; }
  // Index of the field named `name` without regard to case; -1 if none.
  int FieldIndex(std::string_view name) const;
  long record_count() const { return count_; }
  int record_length() const { return record_length_; }
  bool has_memo() const;

  // The bytes of record `recno` (1..record_count()), delete flag first; valid
  // until the next call on the table. nullptr for a number out of range, and
  // for a record that a failed write took while the window moved to it.
  const char* Record(long recno);
  // The same bytes, to be changed; the change reaches the file later.
  char* MutableRecord(long recno);
  // Appends a blank record and returns its number, record_count(): a failed
  // write of the records before it lowers the count first.
  long Append();
  // Appends a record holding `bytes` (record_length() of them, the delete
  // flag first) as they are: a copy, which the header's byte 31 does not
  // count as a record write.
  void AppendCopy(const char* bytes);
  // Copies the memo file to that of the table `table_path`, replacing it;
  // when the memo file cannot be read, the copy's is made empty (so that
  // the table opens).
  MemoCopyStatus CopyMemoTo(const std::string& table_path) const;
  // Removes the records marked deleted, keeping the order of the others.
  // False when a write of the pack failed.
  bool Pack();

  // Back to no records: buffered records dropped, the file cut after the
  // header, the records written since the last commit forgotten. For an
  // import that gives up before anything of it was committed.
  void DiscardRecords();
  // Sets how many record writes the next commit adds to byte 31: for an
  // operation that leaves the bytes of several steps with fewer writes.
  void SetWritesSinceCommit(long n) {
    records_written_ = n;
    header_dirty_ = true;
  }

  // Writes buffered records and, when anything was written, the header.
  void Flush();
  // Writes the buffered records only; the header waits for Flush or Close.
  void FlushRecords() { WriteWindow(); }
  void Close();

  // Writes of this table's file that failed since the last call (each one
  // a "write error" for the caller to report), a close that reported an
  // error included. Any call that reaches a record, appends, packs, flushes
  // or closes may write: records changed earlier leave the window then.
  // After a failed write the table is what its file holds: the records that
  // reached it whole, the changes that reached it, and the record count
  // lowered to match.
  int TakeFailedWrites() {
    int failed = failed_writes_;
    failed_writes_ = 0;
    return failed;
  }

 private:
  DbfTable() = default;
  bool Load(long recno);
  void WriteWindow();
  bool WriteAt(int64_t offset, const char* data, size_t n);
  void CommitHeader();
  int64_t RecordOffset(long recno) const {
    return header_length_ + static_cast<int64_t>(recno - 1) * record_length_;
  }

  std::string path_;
  int fd_ = -1;
  bool writable_ = false;
  int header_length_ = 0;
  int record_length_ = 0;
  long count_ = 0;       // records of the table, buffered ones included
  long disk_count_ = 0;  // records the file holds
  std::vector<DbfField> fields_;

  // The window: records win_first_ .. win_first_ + win_count_ - 1.
  std::vector<char, UnsetAllocator<char>> window_;
  long win_first_ = 1;
  long win_count_ = 0;
  size_t dirty_lo_ = 0, dirty_hi_ = 0;  // byte span of the window to write

  unsigned char fixed_header_[32] = {};  // the header's first 32 bytes
  uint8_t byte31_ = 0;
  bool header_dirty_ = false;
  long records_written_ = 0;  // since the last commit, for byte 31
  int failed_writes_ = 0;
  bool wrote_ = false;  // anything, since the file was opened
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_DBF_TABLE_H_
