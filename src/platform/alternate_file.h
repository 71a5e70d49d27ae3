// The console's alternate file: printed lines copied into a text file.
// A printed line writes the byte 10 and then its text; every write reaches
// the file at once; closing adds nothing (no byte 26).
#ifndef TARNWICK_PLATFORM_ALTERNATE_FILE_H_
#define TARNWICK_PLATFORM_ALTERNATE_FILE_H_

#include <string>
#include <string_view>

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

  // A printed line: byte 10, then the text (only while copying). A write
  // that stores fewer bytes than asked raises error 104, naming the file.
  void Line(std::string_view text);
  // Text at the cursor without a line break (only while copying).
  void Text(std::string_view text);
  void Close();

 private:
  void Put(std::string_view bytes);
  int fd_ = -1;
  bool copying_ = false;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_ALTERNATE_FILE_H_
