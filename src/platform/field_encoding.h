// The bytes a table field stores for a value, and the overflow messages:
// pure functions of the value and the field's width and decimals.
#ifndef TARNWICK_PLATFORM_FIELD_ENCODING_H_
#define TARNWICK_PLATFORM_FIELD_ENCODING_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A character field of `width` bytes: `value` padded with blanks, or cut to
// the width. Returns false when the value is longer than the field even
// without its trailing blanks (an overflow; the cut value is stored all the
// same), with `trimmed_length` set to that length.
bool EncodeCharacter(char* out, int width, std::string_view value, size_t* trimmed_length);

// A numeric field: `value` rounded half away from zero to `decimals`,
// right-aligned in `width` bytes. Returns false, with `out` untouched, when
// the digits (set in `digits`) do not fit or the value is not finite.
bool EncodeNumber(char* out, int width, int decimals, double value, std::string* digits);

// The texts of error 205 for the two overflows.
std::string CharacterOverflowText(std::string_view value, size_t trimmed_length, int width);
std::string NumericOverflowText(const std::string& digits, int width, int decimals);

}  // namespace platform

#endif  // TARNWICK_PLATFORM_FIELD_ENCODING_H_
