// Low-level files: names relative to the current folder, binary, handle -1
// for failure. Every operation on the handle -1 does nothing.
#ifndef TARNWICK_PLATFORM_LOW_FILE_H_
#define TARNWICK_PLATFORM_LOW_FILE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// True when a file or a folder of that (trimmed) name exists.
bool FileExists(std::string_view name);
// Opens an existing file read-only; its handle or -1.
int FOpen(std::string_view name);
// Creates or empties a file for writing; its handle or -1.
int FCreate(std::string_view name);
// Reads up to n bytes into the first bytes of `buffer` in place; the length of
// `buffer` does not change (n is cut to it). Returns the count, 0 at the end,
// -1 on an error or the handle -1.
int FRead(int handle, std::string& buffer, int n);
// Writes the first n bytes of `data` (all of it when n < 0 or n > size).
// A write that stores fewer bytes than asked raises error 104. Returns the
// number of bytes written.
int FWrite(int handle, std::string_view data, int n = -1);
// Deletes the file; does nothing when it cannot.
void FErase(std::string_view name);
// Closes a handle of 3 or more.
void FClose(int handle);

// Test seam: every write of the runtime's files goes through this function
// (low files, tables, indexes, the alternate file). It returns the number of
// bytes stored, like write(2). Passing nullptr restores the real write.
using WriteFunction = std::function<long(int fd, const void* data, size_t n)>;
void SetWriteFunctionForTests(WriteFunction fn);
long WriteBytes(int fd, const void* data, size_t n);

}  // namespace platform

#endif  // TARNWICK_PLATFORM_LOW_FILE_H_
