// Byte-string rules of the runtime: strings are bytes with a stored length.
#ifndef TARNWICK_PLATFORM_TEXT_H_
#define TARNWICK_PLATFORM_TEXT_H_

#include <string>
#include <string_view>

namespace platform {

// Removes trailing blanks (byte 32 only).
std::string Trim(std::string_view s);
// Removes leading blanks (byte 32 only).
std::string LTrim(std::string_view s);
// Changes only the letters a to z.
std::string Upper(std::string_view s);

// Character tests and case of ASCII alone, the same in every locale (the C
// library's follow the user's locale: a Turkish one upper-cases "i" to a
// letter outside ASCII, a Latin-1 one counts "é" as a letter).
char UpperAscii(char c);
bool IsAsciiDigit(char c);
bool IsAsciiAlnum(char c);
// Blank, tab, line feed, vertical tab, form feed, carriage return.
bool IsAsciiSpace(char c);
// `substr` with a 1-based start; out-of-range parts give "".
std::string Substr(std::string_view s, long start, long count = -1);
// n blanks.
std::string Space(long n);
// The first byte as 0 to 255; 0 for "".
int Asc(std::string_view s);
// Replaces every occurrence of `search` from the left, case-sensitively, in
// the whole string: NUL bytes are ordinary bytes and stay.
std::string StrTran(std::string_view s, std::string_view search,
                    std::string_view replacement);
// Exact-comparison-off equality: true when `s` begins with `literal`
// (and is at least as long).
bool EqualsLoose(std::string_view s, std::string_view literal);

}  // namespace platform

#endif  // TARNWICK_PLATFORM_TEXT_H_
