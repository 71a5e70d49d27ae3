#include "platform/text.h"

namespace platform {

std::string Trim(std::string_view s) {
  size_t end = s.size();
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
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string Substr(std::string_view s, long start, long count) {
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > s.size()) return {};
  std::string_view rest = s.substr(static_cast<size_t>(start - 1));
  if (count >= 0 && static_cast<size_t>(count) < rest.size()) rest = rest.substr(0, static_cast<size_t>(count));
  return std::string(rest);
}

std::string Space(long n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }

int Asc(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }

std::string StrTran(std::string_view s, std::string_view search, std::string_view replacement) {
  std::string_view searched = s.substr(0, s.find('\0'));
  if (search.empty()) return std::string(s);
  size_t pos = searched.find(search);
  if (pos == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(searched.size());
  size_t from = 0;
  while (pos != std::string_view::npos) {
    out.append(searched.substr(from, pos - from));
    out.append(replacement);
    from = pos + search.size();
    pos = searched.find(search, from);
  }
  out.append(searched.substr(from));
  return out;
}

bool EqualsLoose(std::string_view s, std::string_view literal) {
  return s.size() >= literal.size() && s.substr(0, literal.size()) == literal;
}

}  // namespace platform
