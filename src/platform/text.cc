/*
 * Byte-level string helpers of the runtime, with no locale involved.
 */
#include "platform/text.h"

#include <cstdint>
#include <cstring>

namespace platform {

std::string Trim(std::string_view s) {
  // Fields end in long runs of blanks: eight at a time, then one by one.
  constexpr uint64_t kEightBlanks = 0x2020202020202020u;
  size_t end = s.size();
  // Eight bytes are compared at once from the end; byte order does not matter because all eight
  // are blanks. For "ab" plus 20 blanks (22 bytes), end goes 22, 14, 6, then the byte loop stops
  // at 2.
  for (uint64_t word; end >= 8; end -= 8) {
    // memcpy reads the eight bytes with no alignment demand on the view's data.
    std::memcpy(&word, s.data() + end - 8, 8);
    if (word != kEightBlanks) break;
  }
  while (end > 0 && s[end - 1] == ' ') --end;
  return std::string(s.substr(0, end));
}

std::string LTrim(std::string_view s) {
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  return std::string(s.substr(start));
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiAlnum(char c) { return IsAsciiDigit(c) || (UpperAscii(c) >= 'A' && UpperAscii(c) <= 'Z'); }

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string Substr(std::string_view s, long start, long count) {
  // A start below 1 counts as 1, and a start past the end gives "": Substr("abc", 5) is empty.
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > s.size()) return {};
  std::string_view rest = s.substr(static_cast<size_t>(start - 1));
  // A negative count keeps the rest; Substr("abcdef", 2, 3) gives "bcd".
  if (count >= 0 && static_cast<size_t>(count) < rest.size()) rest = rest.substr(0, static_cast<size_t>(count));
  return std::string(rest);
}

std::string Space(long n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }

// The cast to unsigned char keeps bytes above 127 from turning negative.
int Asc(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }

std::string StrTran(std::string_view s, std::string_view search, std::string_view replacement) {
  // An empty search would match everywhere, so the text comes back unchanged.
  if (search.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t from = 0;
  // Each search resumes after the last match, so matches never overlap and inserted text is not
  // searched again: StrTran("aaa", "aa", "b") gives "ba".
  for (size_t pos = s.find(search); pos != std::string_view::npos; pos = s.find(search, from)) {
    out.append(s.substr(from, pos - from));
    out.append(replacement);
    from = pos + search.size();
  }
  out.append(s.substr(from));
  return out;
}

bool EqualsLoose(std::string_view s, std::string_view literal) {
  return s.size() >= literal.size() && s.substr(0, literal.size()) == literal;
}

}  // namespace platform
