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
  if (!copying()) return;
  // The line break opens the line; one write keeps the pair together.
  std::string bytes;
  bytes.reserve(text.size() + 1);
  bytes += '\n';
  bytes += text;
  Put(bytes);
}

void AlternateFile::Text(std::string_view text) {
  if (copying()) Put(text);
}

void AlternateFile::Close() {
  if (fd_ >= 0) FClose(fd_);
  fd_ = -1;
}

void AlternateFile::Put(std::string_view bytes) {
  // Unbuffered: every printed line is in the file as soon as it is printed.
  // A write that stores fewer bytes than asked raises error 104; when the
  // run goes on, the next line is written after what this one stored.
  if (fd_ < 0 || bytes.empty()) return;
  long written = WriteBytes(fd_, bytes.data(), bytes.size());
  if (written != static_cast<long>(bytes.size())) {
    RaiseError({"TERM", kErrFileWrite, "file write error: " + HandleName(fd_), "QOUT", ""});
  }
}

}  // namespace platform
