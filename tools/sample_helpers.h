// Helpers of the two generators of synthetic inputs (make_sample, and the
// benchmarks' make_inputs): a random sequence that is the same with every
// compiler and library, the map's fixed extent, and journal labels.
#ifndef TARNWICK_TOOLS_SAMPLE_HELPERS_H_
#define TARNWICK_TOOLS_SAMPLE_HELPERS_H_

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The extent that the program assumes for every base map.
inline constexpr double kXMin = -1.3593, kXMax = 1.284;
inline constexpr double kYMin = -1.65, kYMax = 1.1137;

// splitmix64: tiny, and unlike the standard distributions its output is the
// same with every compiler and library, which keeps the sample reproducible.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Uniform in [0, n).
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Standard normal (Box-Muller).
  double Normal() {
    double u = 1.0 - Unit();  // (0, 1]: log(u) is finite
    double v = Unit();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<int>(items.size()))];
  }

 private:
  std::uint64_t state_;
};

inline std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

inline std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

inline bool IsVowel(char c) { return std::string_view("aeiouy").find(c) != std::string_view::npos; }

// Cuts a long word after its fourth letter and the consonants that follow
// it, the way journal abbreviations usually end ("Atmospheric" -> "Atmosph").
inline std::string Shorten(const std::string& word) {
  if (word.size() <= 5) return word;
  std::string::size_type end = 4;
  while (end < word.size() && !IsVowel(word[end])) ++end;
  return end + 1 >= word.size() ? word : word.substr(0, end);
}

// The short label of a journal: its abbreviated title in upper case, as the
// citation indexes write it ("Journal of Applied Ecology" -> "J APPL ECOL").
inline std::string Label(const std::string& title) {
  static const std::map<std::string, std::string> kAbbreviations = {
      {"journal", "J"},        {"international", "INT"}, {"annals", "ANN"},
      {"letters", "LETT"},     {"reviews", "REV"},       {"research", "RES"},
      {"advances", "ADV"},     {"frontiers", "FRONT"},   {"transactions", "T"},
      {"proceedings", "P"},    {"society", "SOC"},       {"bulletin", "B"},
      {"quarterly", "Q"},      {"current", "CURR"},      {"opinion", "OPIN"},
      {"applied", "APPL"},     {"experimental", "EXP"},  {"theoretical", "THEOR"},
      {"archives", "ARCH"},    {"trends", "TRENDS"},     {"perspectives", "PERSPECT"},
      {"european", "EUR"},     {"american", "AM"},       {"science", "SCI"},
      {"engineering", "ENG"},  {"ecology", "ECOL"},      {"biology", "BIOL"},
      {"chemistry", "CHEM"},   {"physics", "PHYS"},      {"medicine", "MED"},
      {"molecular", "MOL"},    {"environmental", "ENVIRON"}, {"management", "MANAGE"},
  };
  static const std::set<std::string> kDropped = {"of", "and", "in", "the", "on", "for"};
  std::string label;
  std::string::size_type start = 0;
  while (start < title.size()) {
    std::string::size_type end = title.find(' ', start);
    if (end == std::string::npos) end = title.size();
    std::string word = Lower(title.substr(start, end - start));
    start = end + 1;
    if (word.empty() || kDropped.count(word)) continue;
    auto known = kAbbreviations.find(word);
    std::string part;
    if (known != kAbbreviations.end()) {
      part = known->second;
    } else {
      part = Upper(Shorten(word));
    }
    if (!label.empty()) label += ' ';
    label += part;
  }
  if (label.size() > 40) label.resize(40);
  return label;
}

}  // namespace tools

#endif  // TARNWICK_TOOLS_SAMPLE_HELPERS_H_
