// Low-level files: names relative to the current folder, binary, handle -1
// for failure. Every operation on the handle -1 does nothing.
#ifndef TARNWICK_PLATFORM_LOW_FILE_H_
#define TARNWICK_PLATFORM_LOW_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A file name as the runtime takes it: without leading and trailing blanks.
std::string FileName(std::string_view name);
// The same with `extension` (".dbf", ".txt") added when the name's last part
// (after the last '/') has no dot.
std::string FileNameWith(std::string_view name, std::string_view extension);

// True when a file or a folder of that (trimmed) name exists.
bool FileExists(std::string_view name);
// Opens an existing regular file read-only; its handle, or -1 for a missing
// or unreadable file and for anything that is not a regular file (a folder,
// a named pipe, a device, also through a link). Never waits.
int FOpen(std::string_view name);
// Creates the file anew for writing: a file (or a link) of that name is
// removed first, and the new file is never reached through a link. Its
// handle, or -1 when it cannot be made (a folder of that name, a file that
// cannot be removed).
int FCreate(std::string_view name);
// FOpen and FCreate for the files the program checks itself: a failure shows
// the error box (103, "open error: <name>" or "create error: <name>"), and
// after Ignore the result is -1 as the plain call gives it.
int FOpenTold(std::string_view name);
int FCreateTold(std::string_view name);
// The same for the runtime's own files, opened for reading and writing when
// `read_too`; `path` is used as given.
int CreateAnew(const std::string& path, bool read_too);
// The name a handle of FOpen or FCreate was opened under ("" for others).
std::string HandleName(int handle);
// Reads up to n bytes into the first bytes of `buffer` in place; the length of
// `buffer` does not change (n is cut to it). Returns the count, 0 at the end,
// -1 on an error or the handle -1.
int FRead(int handle, std::string& buffer, int n);
// Writes the first n bytes of `data` (all of it when n < 0 or n > size).
// A write that stores fewer bytes than asked raises error 104, naming the
// file. Returns the number of bytes written.
int FWrite(int handle, std::string_view data, int n = -1);
// Deletes the file; does nothing when it cannot.
void FErase(std::string_view name);
// Closes a handle of 3 or more.
void FClose(int handle);

// Holds an exclusive lock on the current folder until the process ends, so
// that a second run in the same folder can tell that this one is working.
// False, with `problem` saying why, when another process holds it and when
// the folder cannot be locked at all (it cannot be read, or its file system
// does not lock): a run there could not keep a second one out.
bool LockCurrentFolder(std::string* problem);

// Every write of the runtime's files goes through here (low files, tables,
// indexes, the alternate file), so that tests can make the disk fill up
// (test_seams.h). Returns the number of bytes stored, like write(2).
long WriteBytes(int fd, const void* data, size_t n);

}  // namespace platform

#endif  // TARNWICK_PLATFORM_LOW_FILE_H_
