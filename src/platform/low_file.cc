#include "platform/low_file.h"

#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <utility>

#include "platform/error_box.h"
#include "platform/test_seams.h"

namespace platform {

namespace {

// The names of the open handles, for the messages of failed writes.
std::map<int, std::string>& HandleNames() {
  static std::map<int, std::string> names;
  return names;
}

WriteFunction& WriteOverride() {
  static WriteFunction fn;
  return fn;
}

}  // namespace

std::string FileName(std::string_view name) {
  size_t start = 0, end = name.size();
  while (start < end && name[start] == ' ') ++start;
  while (end > start && name[end - 1] == ' ') --end;
  return std::string(name.substr(start, end - start));
}

std::string FileNameWith(std::string_view name, std::string_view extension) {
  std::string path = FileName(name);
  size_t slash = path.rfind('/');
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += extension;
  return path;
}

void SetWriteFunctionForTests(WriteFunction fn) { WriteOverride() = std::move(fn); }

long WriteBytes(int fd, const void* data, size_t n) {
  if (WriteOverride()) return WriteOverride()(fd, data, n);
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (w == 0) break;
    done += static_cast<size_t>(w);
  }
  return static_cast<long>(done);
}

bool FileExists(std::string_view name) {
  std::string path = FileName(name);
  if (path.empty()) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

int FOpen(std::string_view name) {
  std::string path = FileName(name);
  if (path.empty()) return -1;
  // Only a regular file is read. A folder cannot be read, a named pipe would
  // wait for a writer, and a device such as /dev/zero never ends. What is
  // not a regular file is refused before it is opened; the open does not
  // wait, and the check on the open handle holds even when the entry was
  // replaced in between.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  HandleNames()[fd] = path;
  return fd;
}

int CreateAnew(const std::string& path, bool read_too) {
  // Removing first and creating exclusively means that a link left in the
  // file's place is replaced, never written through.
  ::unlink(path.c_str());
  int fd = ::open(path.c_str(),
                  (read_too ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd < 0 ? -1 : fd;
}

int FCreate(std::string_view name) {
  std::string path = FileName(name);
  if (path.empty()) return -1;
  int fd = CreateAnew(path, false);
  if (fd >= 0) HandleNames()[fd] = path;
  return fd;
}

int FOpenTold(std::string_view name) {
  int fd = FOpen(name);
  if (fd < 0) RaiseError({"BASE", kErrFileOpen, "open error: " + FileName(name), "FOPEN", ""});
  return fd;
}

int FCreateTold(std::string_view name) {
  int fd = FCreate(name);
  if (fd < 0) RaiseError({"BASE", kErrFileOpen, "create error: " + FileName(name), "FCREATE", ""});
  return fd;
}

std::string HandleName(int handle) {
  auto it = HandleNames().find(handle);
  return it == HandleNames().end() ? std::string() : it->second;
}

int FRead(int handle, std::string& buffer, int n) {
  if (handle < 0) return -1;
  if (n < 0) n = 0;
  size_t want = std::min(static_cast<size_t>(n), buffer.size());
  size_t got = 0;
  while (got < want) {
    ssize_t r = ::read(handle, buffer.data() + got, want - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return got > 0 ? static_cast<int>(got) : -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int>(got);
}

int FWrite(int handle, std::string_view data, int n) {
  if (handle < 0) return 0;
  size_t want = (n < 0 || static_cast<size_t>(n) > data.size()) ? data.size() : static_cast<size_t>(n);
  if (want == 0) return 0;
  long written = WriteBytes(handle, data.data(), want);
  if (written < 0) written = 0;
  if (static_cast<size_t>(written) < want) {
    RaiseError({"BASE", kErrFileWrite, "file write error: " + HandleName(handle), "FWRITE", ""});
  }
  return static_cast<int>(written);
}

void FErase(std::string_view name) {
  std::string path = FileName(name);
  if (!path.empty()) ::unlink(path.c_str());
}

void FClose(int handle) {
  if (handle < 3) return;
  HandleNames().erase(handle);
  ::close(handle);
}

bool LockCurrentFolder(std::string* problem) {
  // Kept open, and so locked, until the process ends.
  static int folder = -1;
  if (folder >= 0) return true;
  // The lock needs a handle that reads the folder: a handle that only names
  // it (O_PATH) cannot be locked.
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    folder = fd;
    return true;
  }
  int error = errno;
  if (fd >= 0) ::close(fd);
  if (error == EWOULDBLOCK) {
    *problem = "another run is working in this folder";
  } else {
    // The reason in the same words in every locale.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    *problem = std::string("cannot lock this folder against a second run: ") +
               ::strerror_l(error, c_locale);
  }
  return false;
}

}  // namespace platform
