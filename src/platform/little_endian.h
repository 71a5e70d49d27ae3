// Little-endian numbers in the runtime's file formats (the table header, the
// index file): `bytes` (1 to 4) bytes, least significant first.
#ifndef TARNWICK_PLATFORM_LITTLE_ENDIAN_H_
#define TARNWICK_PLATFORM_LITTLE_ENDIAN_H_

#include <cstdint>
#include <string>

namespace platform {

inline uint32_t GetLe(const char* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

inline void PutLe(char* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void AppendLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace platform

#endif  // TARNWICK_PLATFORM_LITTLE_ENDIAN_H_
