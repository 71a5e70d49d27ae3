// The console's alternate file: printed lines copied into a text file.
// A printed line writes the byte 10 and then its text; closing adds nothing
// (no byte 26).
//
// The lines are kept in a buffer and written in large writes. Nothing can
// look at the file between two lines but a failure, so the console flushes
// the buffer before anything can be seen or answered: before an error box,
// a wait or a key read, before the screen changes, when the file is closed or
// switched and when the run ends (Abort included). A flush that stores fewer
// bytes than asked writes what is left line by line, as an unbuffered file
// would have been written, so that each line that does not fit raises its
// own box, in the same order and with the same text.
#ifndef TARNWICK_PLATFORM_ALTERNATE_FILE_H_
#define TARNWICK_PLATFORM_ALTERNATE_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AlternateFile {
 public:
  AlternateFile() = default;
  ~AlternateFile();
  AlternateFile(const AlternateFile&) = delete;
  AlternateFile& operator=(const AlternateFile&) = delete;

  // Setting 19: closes the open file; a non-empty name (trimmed, ".txt"
  // added when its last part has no extension) is created in the
  // current folder, anew (a file or link of that name is removed first). An
  // empty name also switches copying off. A file that cannot be created
  // raises error 103; the file then stays closed.
  void SetFile(std::string_view name);
  // Setting 18: copying on or off; only takes effect while a file is open.
  void SetCopying(bool on) { copying_ = on; }
  bool copying() const { return copying_ && fd_ >= 0; }
  bool is_open() const { return fd_ >= 0; }

  // A printed line: byte 10, then the text (only while copying). Each line
  // is one write of the unbuffered file; a write that stores fewer bytes
  // than asked raises error 104, naming the file.
  void Line(std::string_view text);
  // Text at the cursor without a line break (only while copying).
  void Text(std::string_view text);
  // Writes the buffered lines to the file.
  void Flush();
  // Flushes and closes; a close that reports an error raises error 104,
  // naming the file, as a failed write does.
  void Close();

  // The buffer is flushed when it would grow past this many bytes.
  static constexpr size_t kBufferBytes = 64 * 1024;

 private:
  // Appends one write of the unbuffered file to the buffer.
  void Buffer(std::string_view prefix, std::string_view text);
  // One write of the unbuffered file; error 104 when it stores fewer bytes.
  void Put(std::string_view bytes);
  void RaiseWriteError();

  int fd_ = -1;
  bool copying_ = false;
  std::string pending_;
  // Where each buffered write ends in `pending_`.
  std::vector<size_t> write_ends_;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_ALTERNATE_FILE_H_
