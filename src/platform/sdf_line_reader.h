// The line splitter of the fixed-width text import: a text file read as
// bytes from its start, one line at a time, through a 1 MB buffer.
#ifndef TARNWICK_PLATFORM_SDF_LINE_READER_H_
#define TARNWICK_PLATFORM_SDF_LINE_READER_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

class SdfLineReader {
 public:
  // Reads the open file `fd` (which the caller closes). A line is everything
  // up to and including the next LF, but at most `longest` bytes: a longer
  // line is cut every `longest` bytes, each part a line of its own.
  SdfLineReader(int fd, size_t longest);

  // The next line's bytes, its line break included; valid until the next
  // call. False at the end of the file.
  bool Next(std::string_view* line);

  // A line's text: every CR, LF and byte 26 removed from its end, in any
  // mix, and everything from a NUL byte on left out.
  static std::string_view Text(std::string_view line);

 private:
  int fd_;
  size_t longest_;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  bool at_end_ = false;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_SDF_LINE_READER_H_
