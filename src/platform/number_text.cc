#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// |value| scaled by 10^decimals and rounded half away from zero, as a whole
// number held in a double.
// 10^n; exact for the decimals fields have, like the C library's pow.
double PowerOfTen(int n) {
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return n >= 0 && n <= 22 ? kExact[n] : std::pow(10.0, n);
}

double ScaledRounded(double value, int decimals) {
  double scaled = std::fabs(value) * PowerOfTen(decimals);
  double whole = std::floor(scaled);
  if (scaled - whole > 0.4999999999999999) whole += 1;
  return whole;
}

}  // namespace

double RoundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  double whole = ScaledRounded(value, decimals);
  if (whole == 0) return 0;
  double result = whole / PowerOfTen(decimals);
  return value < 0 ? -result : result;
}

std::string NumberDigits(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return std::string(std::isnan(value) ? "NaN" : "Inf");
  double whole = ScaledRounded(value, decimals);
  // Written and read without the C library's locale: the digits and the
  // point are the same whatever the user's LC_NUMERIC says.
  std::string digits;
  if (whole < 9.0e18) {
    digits = std::to_string(static_cast<std::uint64_t>(whole));
  } else {
    char buf[400];
    auto written = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    digits.assign(buf, written.ptr);
  }
  if (decimals > 0) {
    if (digits.size() <= static_cast<size_t>(decimals))
      digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
  }
  if (value < 0 && whole != 0) digits.insert(0, 1, '-');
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
