#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// |value| scaled by 10^decimals and rounded half away from zero, as a whole
// number held in a double.
double ScaledRounded(double value, int decimals) {
  double scaled = std::fabs(value) * std::pow(10.0, decimals);
  double whole = std::floor(scaled);
  if (scaled - whole > 0.4999999999999999) whole += 1;
  return whole;
}

}  // namespace

double RoundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  double whole = ScaledRounded(value, decimals);
  if (whole == 0) return 0;
  double result = whole / std::pow(10.0, decimals);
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
  std::string number;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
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
