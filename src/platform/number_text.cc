#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace platform {

namespace {

// 10^n; exact for the decimals fields have, like the C library's pow.
double PowerOfTen(int n) {
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return n >= 0 && n <= 22 ? kExact[n] : std::pow(10.0, n);
}

// 2^53: below it a scaled value keeps its fraction and every whole number
// is exact; from there on the product itself is rounded, and its digits are
// no longer those of the value.
constexpr double kWholeLimit = 9007199254740992.0;

// |value| * 10^decimals, rounded half away from zero, for a product below
// kWholeLimit.
double ScaledRounded(double value, int decimals) {
  double scaled = std::fabs(value) * PowerOfTen(decimals);
  double whole = std::floor(scaled);
  if (scaled - whole > 0.4999999999999999) whole += 1;
  return whole;
}

// The digits of `magnitude` (not negative, finite) rounded half away from
// zero to `decimals` places, from its exact decimal expansion: every double
// has one of at most 1074 places after the point.
std::string ExactDigits(double magnitude, int decimals) {
  decimals = std::min(decimals, 1073);
  char buffer[1536];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 1074).ptr;
  std::string exact(buffer, end);
  const size_t point = exact.find('.');
  const size_t keep = point + 1 + static_cast<size_t>(decimals);
  const bool round_up = exact[keep] >= '5';
  std::string digits = exact.substr(0, decimals > 0 ? keep : point);
  if (round_up) {
    size_t i = digits.size();
    while (i > 0) {
      --i;
      if (digits[i] == '.') continue;
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
      if (i == 0) digits.insert(0, 1, '1');
    }
  }
  return digits;
}

}  // namespace

double RoundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  if (decimals < 0) decimals = 0;
  if (std::fabs(value) * PowerOfTen(decimals) >= kWholeLimit) {
    // The rounded digits read back: the double nearest to them.
    const std::string digits = ExactDigits(std::fabs(value), decimals);
    double result = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), result, std::chars_format::fixed);
    return value < 0 ? -result : result;
  }
  double whole = ScaledRounded(value, decimals);
  if (whole == 0) return 0;
  double result = whole / PowerOfTen(decimals);
  return value < 0 ? -result : result;
}

std::string NumberDigits(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return std::string(std::isnan(value) ? "NaN" : "Inf");
  // Written without the C library's locale: the digits and the point are
  // the same whatever the user's LC_NUMERIC says.
  std::string digits;
  if (std::fabs(value) * PowerOfTen(decimals) < kWholeLimit) {
    digits = std::to_string(static_cast<std::uint64_t>(ScaledRounded(value, decimals)));
    if (decimals > 0) {
      if (digits.size() <= static_cast<size_t>(decimals))
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
      digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
    }
  } else {
    digits = ExactDigits(std::fabs(value), decimals);
  }
  if (value < 0 && digits.find_first_not_of("0.") != std::string::npos) digits.insert(0, 1, '-');
  return digits;
}

std::string StrFixed(double value, int width, int decimals) {
  std::string digits = NumberDigits(value, decimals);
  if (width < 0) width = 0;
  if (digits.size() > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

std::string StrNatural(double value, int width, int decimals) {
  std::string digits = NumberDigits(value, decimals);
  if (digits.size() >= static_cast<size_t>(width > 0 ? width : 0)) return digits;
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

double Val(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // The digits with at most one point, read where they stand.
  const size_t start = i;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    break;
  }
  const std::string_view number = text.substr(start, i - start);
  if (number.empty() || number == ".") return 0;
  double v = 0;
  auto read = std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::fixed);
  if (read.ec == std::errc::result_out_of_range) {
    // Too large for a double is infinite; too small is zero.
    v = number.find_first_of("123456789") < number.find('.') ? HUGE_VAL : 0;
  }
  return negative ? -v : v;
}

}  // namespace platform
