/*
 * Implements the shared test helpers: a scratch folder that is current while it lives, whole-file
 * reading and writing, test-name building, and three seams. The write and close seams pick out
 * their file by resolving the descriptor through /proc/self/fd, and ScriptedErrors swaps in an
 * error handler that records each error and restores the old handler on destruction.
 */
#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

ScratchDir::ScratchDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tarnwick-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, which is why it is given the string's own
  // buffer.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  // The error_code overloads keep the destructor from throwing; a failure to change back or to
  // remove the folder is dropped.
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked only after the write, so a file that could not be opened also
  // throws here.
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string CaseName(const std::vector<std::string>& parts) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += '_';
    for (unsigned char c : part) {
      // Bytes of 128 and above go to the hex branch, so a byte 0xE9 becomes "xE9".
      if (std::isalnum(c) && c < 128) {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += "Blank";
      } else if (c >= 128) {
        out += 'x';
        out += digits[c >> 4];
        out += digits[c & 15];
      }
    }
  }
  // Parts that hold only dropped characters also end here, since no "_" is added while the output
  // is still empty.
  return out.empty() ? "Empty" : out;
}

namespace {

bool HandleNameEndsWith(int fd, const std::string& suffix) {
  char target[512] = {};
  // readlink does not add a terminating NUL and returns the length; a failure returns -1, which
  // gives false.
  ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return length > 0 && std::string(target, static_cast<size_t>(length)).ends_with(suffix);
}

}  // namespace

platform::WriteFunction FileGrowingTo(const std::string& suffix, int64_t limit) {
  return [suffix, limit](int fd, const void* data, size_t n) -> long {
    if (!HandleNameEndsWith(fd, suffix)) return ::write(fd, data, n);
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    struct stat st;
    if (at < 0 || ::fstat(fd, &st) != 0) return -1;
    // Writes that overwrite the file's own bytes still fit. With a limit of 100 and an 80-byte
    // file written at its end, room is 20 and a 50-byte write stores 20; at offset 10 of a
    // 150-byte file, room is 140.
    const int64_t room = std::max<int64_t>(limit, st.st_size) - at;
    const size_t fits = static_cast<size_t>(std::clamp<int64_t>(room, 0, static_cast<int64_t>(n)));
    if (fits == 0 && n > 0) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, fits);
  };
}

platform::CloseFunction CloseFailingFor(const std::string& suffix) {
  return [suffix](int fd) -> int {
    const bool fails = HandleNameEndsWith(fd, suffix);
    // The handle is closed before errno is set, so close cannot overwrite the EIO.
    const int closed = ::close(fd);
    if (!fails) return closed;
    errno = EIO;
    return -1;
  };
}

bool InCi() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  std::string value = ci;
  return !value.empty() && value != "0" && value != "false";
}

ScriptedErrors::ScriptedErrors(platform::ErrorChoice choice) {
  previous_ = platform::SetErrorHandler([this, choice](const platform::RuntimeError& e) {
    errors_.push_back(e);
    return choice;
  });
}

ScriptedErrors::~ScriptedErrors() { platform::SetErrorHandler(previous_); }

std::vector<int> ScriptedErrors::codes() const {
  std::vector<int> out;
  for (const auto& e : errors_) out.push_back(e.code);
  return out;
}

}  // namespace testing_support
