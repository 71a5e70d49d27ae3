#include "platform/low_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/error_box.h"

namespace platform {

namespace {

std::string FileName(std::string_view name) {
  size_t start = 0, end = name.size();
  while (start < end && name[start] == ' ') ++start;
  while (end > start && name[end - 1] == ' ') --end;
  return std::string(name.substr(start, end - start));
}

WriteFunction& WriteOverride() {
  static WriteFunction fn;
  return fn;
}

}  // namespace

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
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  // A folder opens on Linux but cannot be read: treat it as not openable.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int FCreate(std::string_view name) {
  std::string path = FileName(name);
  if (path.empty()) return -1;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd < 0 ? -1 : fd;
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
    RaiseError({"BASE", kErrFileWrite, "file write error", "FWRITE", ""});
  }
  return static_cast<int>(written);
}

void FErase(std::string_view name) {
  std::string path = FileName(name);
  if (!path.empty()) ::unlink(path.c_str());
}

void FClose(int handle) {
  if (handle >= 3) ::close(handle);
}

}  // namespace platform
