/*
 * Next keeps the unread bytes between begin_ and end_ and refills only when fewer than longest_
 * remain. As a result, at least longest_ bytes are pending, or all that the file has left,
 * whenever a line is cut. Text then trims what Next returns.
 */
#include "platform/sdf_line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
constexpr size_t kChunk = 1u << 20;
}  // namespace

SdfLineReader::SdfLineReader(int fd, size_t longest)
    : fd_(fd), longest_(longest), buffer_(kChunk + longest) {}

bool SdfLineReader::Next(std::string_view* line) {
  if (end_ - begin_ < longest_ && !at_end_) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < buffer_.size()) {
      ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
      if (n < 0 && errno == EINTR) continue;
      // A read error other than EINTR ends the file the same way end of file does.
      if (n <= 0) {
        at_end_ = true;
        break;
      }
      end_ += static_cast<size_t>(n);
    }
  }
  if (begin_ == end_) return false;
  const char* start = buffer_.data() + begin_;
  size_t limit = std::min(end_ - begin_, longest_);
  const void* lf = std::memchr(start, '\n', limit);
  // Without an LF in reach the part is limit bytes: with longest 5, "abcdefg\n" gives "abcde" and
  // then "fg\n".
  size_t taken = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) + 1 : limit;
  begin_ += taken;
  *line = std::string_view(start, taken);
  return true;
}

std::string_view SdfLineReader::Text(std::string_view line) {
  size_t length = line.size();
  while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n' || line[length - 1] == 26)) {
    --length;
  }
  const void* nul = std::memchr(line.data(), '\0', length);
  if (nul) length = static_cast<size_t>(static_cast<const char*>(nul) - line.data());
  return line.substr(0, length);
}

}  // namespace platform
