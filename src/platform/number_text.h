// Numbers turned into text and back, as the runtime's `str` and `val` do.
#ifndef TARNWICK_PLATFORM_NUMBER_TEXT_H_
#define TARNWICK_PLATFORM_NUMBER_TEXT_H_

#include <string>
#include <string_view>

namespace platform {

// Rounds half away from zero to `decimals` places. A scaled fraction above
// 0.4999999999999999 counts as a half. Never returns a negative zero.
double RoundHalfAway(double value, int decimals);

// The digits of `value` rounded to `decimals` places: an optional minus sign
// (never on a result of zero), the integer digits, and when decimals > 0 a
// point followed by exactly `decimals` digits. No padding.
std::string NumberDigits(double value, int decimals);

// `str` with a width and decimals given: the digits right-aligned in `width`;
// a text longer than `width` becomes `width` asterisks.
std::string StrFixed(double value, int width, int decimals);

// `str` without a width: right-aligned in `width` (a field's width, or 10 for
// a computed value), but a longer text stays whole.
std::string StrNatural(double value, int width, int decimals);

// `val`: leading blanks skipped, an optional sign, digits with an optional
// decimal point; stops at the first other byte. "" and non-numbers give 0.
double Val(std::string_view text);

}  // namespace platform

#endif  // TARNWICK_PLATFORM_NUMBER_TEXT_H_
