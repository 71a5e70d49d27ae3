// An index held in memory: entries of (key bytes, record number) ordered by
// the key bytes compared as unsigned values, without collation, and equal
// keys by ascending record number. Every key has the index's key length.
//
// The file "<name>.idx" is written whole from memory, in this layout (all
// numbers little-endian):
//   bytes 0-7    "TWIDX01\n"
//   bytes 8-11   key length K
//   bytes 12-15  entry count N
//   bytes 16-17  length T of the key text
//   T bytes      the key text, as given when the index was created
//   N entries    each a 4-byte record number followed by the K key bytes,
//                in index order
#ifndef TARNWICK_PLATFORM_INDEX_FILE_H_
#define TARNWICK_PLATFORM_INDEX_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What became of an index file's write.
enum class IndexWriteStatus {
  kWritten,
  kCannotCreate,  // the file cannot be made (nothing was written)
  kWriteFailed    // made, but not every byte reached it
};

class IndexFile {
 public:
  IndexFile(std::string path, std::string key_text, int key_length);

  const std::string& path() const { return path_; }
  const std::string& key_text() const { return key_text_; }
  int key_length() const { return key_length_; }
  size_t size() const { return recnos_.size(); }
  long RecNo(size_t i) const { return static_cast<long>(recnos_[i]); }
  std::string_view Key(size_t i) const {
    return std::string_view(keys_).substr(i * static_cast<size_t>(key_length_),
                                          static_cast<size_t>(key_length_));
  }

  // Building: Clear, Add every record's key in any order, then Sort.
  void Clear();
  void Reserve(size_t entries);
  void Add(std::string_view key, long recno);
  void Sort();

  // The position of entry (key, recno), or of the first entry above it.
  size_t Find(std::string_view key, long recno) const;
  // Keeping the order while records come and go.
  void Insert(std::string_view key, long recno);
  void Remove(std::string_view key, long recno);
  // Removes the entries of the records after record `records` (the last
  // records of a table that a failed write took), keeping the order.
  void RemovePast(long records);

  // The first entry whose key begins with `text`, comparing the first
  // min(text length, key length) bytes; size() when there is none.
  size_t Seek(std::string_view text) const;

  // Creates the file anew (a file or link of that name is removed first) and
  // writes the index; a close that reports an error counts as a failed
  // write.
  IndexWriteStatus Write() const;
  // Reads a file written by Write; nullptr when it is not one.
  static std::unique_ptr<IndexFile> Read(const std::string& path);

 private:
  std::string Fit(std::string_view key) const;
  int Compare(size_t i, std::string_view key, long recno) const;

  std::string path_;
  std::string key_text_;
  int key_length_;
  std::string keys_;  // size() keys of key_length_ bytes, back to back
  std::vector<uint32_t> recnos_;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_INDEX_FILE_H_
