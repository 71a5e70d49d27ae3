/*
 * Turns a value into the fixed-width bytes of a table field, padded with blanks for character
 * fields and right-aligned for numeric ones, and builds the texts of error 205 for a value that
 * does not fit.
 */
#include "platform/field_encoding.h"

#include <cmath>
#include <cstring>

#include "platform/number_text.h"

namespace platform {

bool EncodeCharacter(char* out, int width, std::string_view value, size_t* trimmed_length) {
  const size_t room = static_cast<size_t>(width);
  if (value.size() > room) {
    // Only trailing blanks may be lost without an overflow: at width 5, "abc   " trims to 3, which
    // fits, and "abc  " is stored.
    size_t trimmed = value.size();
    while (trimmed > 0 && value[trimmed - 1] == ' ') --trimmed;
    std::memcpy(out, value.data(), room);
    *trimmed_length = trimmed;
    return trimmed <= room;
  }
  std::memcpy(out, value.data(), value.size());
  std::memset(out + value.size(), ' ', room - value.size());
  return true;
}

bool EncodeNumber(char* out, int width, int decimals, double value, std::string* digits) {
  const size_t room = static_cast<size_t>(width);
  *digits = NumberDigits(value, decimals);
  if (!std::isfinite(value) || digits->size() > room) return false;
  // With digits "12.50" and width 7, two blanks come before the digits.
  std::memset(out, ' ', room - digits->size());
  std::memcpy(out + room - digits->size(), digits->data(), digits->size());
  return true;
}

std::string CharacterOverflowText(std::string_view value, size_t trimmed_length, int width) {
  // Only the first 20 bytes of the value appear in the text.
  return "Character field overflow, loosing data;'" + std::string(value.substr(0, 20)) +
         "...' trimmed lenght=" + std::to_string(trimmed_length) + " > C" + std::to_string(width) +
         ".0 field";
}

std::string NumericOverflowText(const std::string& digits, int width, int decimals) {
  return "Numeric field overflow;'" + digits + "' > N" + std::to_string(width) + "." +
         std::to_string(decimals) + " field";
}

}  // namespace platform
