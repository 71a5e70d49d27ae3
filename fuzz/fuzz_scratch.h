// A fuzz target's own scratch folder: made at start-up, the current folder
// for the whole process, removed at exit. The targets write their input and
// the runtime's work files there, never into the folder they were started in.
#ifndef TARNWICK_FUZZ_FUZZ_SCRATCH_H_
#define TARNWICK_FUZZ_FUZZ_SCRATCH_H_

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

inline std::string& ScratchPath() {
  static std::string path;
  return path;
}

inline void RemoveScratch() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  if (!ScratchPath().empty()) std::filesystem::remove_all(ScratchPath(), ec);
}

inline void EnterScratch(const char* prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(tmpl.data()) == nullptr || chdir(tmpl.c_str()) != 0) {
    std::perror("fuzz scratch folder");
    std::abort();
  }
  ScratchPath() = tmpl;
  std::atexit(RemoveScratch);
}

inline void WriteWhole(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace fuzz_support

#endif  // TARNWICK_FUZZ_FUZZ_SCRATCH_H_
