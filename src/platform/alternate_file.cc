#include "platform/alternate_file.h"

#include "platform/error_box.h"
#include "platform/low_file.h"

namespace platform {

AlternateFile::~AlternateFile() { Close(); }

void AlternateFile::SetFile(std::string_view name) {
  Close();
  if (FileName(name).empty()) {
    copying_ = false;
    return;
  }
  std::string path = FileNameWith(name, ".txt");
  fd_ = FCreate(path);
  if (fd_ < 0) {
    RaiseError({"TERM", kErrFileOpen, "file open error", "SET ALTERNATE TO " + path, ""});
  }
}

void AlternateFile::Line(std::string_view text) {
  // The line break opens the line; one write keeps the pair together.
  if (copying()) Buffer("\n", text);
}

void AlternateFile::Text(std::string_view text) {
  if (copying() && !text.empty()) Buffer({}, text);
}

void AlternateFile::Buffer(std::string_view prefix, std::string_view text) {
  const size_t size = prefix.size() + text.size();
  if (!pending_.empty() && pending_.size() + size > kBufferBytes) Flush();
  if (size > kBufferBytes) {
    Put(std::string(prefix) += text);
    return;
  }
  if (pending_.capacity() < kBufferBytes) pending_.reserve(kBufferBytes);
  pending_ += prefix;
  pending_ += text;
  write_ends_.push_back(pending_.size());
}

void AlternateFile::Flush() {
  if (pending_.empty()) return;
  // Taken out first: a box raised here flushes again and finds nothing.
  std::string bytes;
  std::vector<size_t> ends;
  bytes.swap(pending_);
  ends.swap(write_ends_);
  const long written = WriteBytes(fd_, bytes.data(), bytes.size());
  if (written == static_cast<long>(bytes.size())) {
    bytes.clear();
    pending_.swap(bytes);  // keeps the buffer's memory for the next lines
    return;
  }
  // Fewer bytes stored: the writes that fit whole went through; the one in
  // which the file stopped was cut short, as its own write would have been;
  // each write after it is made on its own, as the unbuffered file makes it.
  const size_t stored = written > 0 ? static_cast<size_t>(written) : 0;
  size_t i = 0;
  while (ends[i] <= stored) ++i;
  RaiseWriteError();
  for (size_t start = ends[i++]; i < ends.size(); start = ends[i++]) {
    Put(std::string_view(bytes).substr(start, ends[i] - start));
  }
}

void AlternateFile::Close() {
  if (fd_ < 0) return;
  Flush();
  // Closed once, whatever is answered to a close that reports an error.
  const int fd = fd_;
  fd_ = -1;
  FClose(fd);
}

void AlternateFile::Put(std::string_view bytes) {
  // A write that stores fewer bytes than asked raises error 104; when the
  // run goes on, the next line is written after what this one stored.
  if (fd_ < 0 || bytes.empty()) return;
  long written = WriteBytes(fd_, bytes.data(), bytes.size());
  if (written != static_cast<long>(bytes.size())) RaiseWriteError();
}

void AlternateFile::RaiseWriteError() {
  RaiseError({"TERM", kErrFileWrite, "file write error: " + HandleName(fd_), "QOUT", ""});
}

}  // namespace platform
