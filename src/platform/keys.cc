#include "platform/keys.h"

namespace platform {

namespace {

// Pairs each named key kind with the exact text that KeyName writes and KeyFromName accepts.
struct NamedKind {
  Key::Kind kind;
  const char* name;
};

// Names of the keys that are neither characters nor function keys.
constexpr NamedKind kNamedKinds[] = {
    {Key::Kind::kEnter, "Return"},         {Key::Kind::kCtrlEnter, "Ctrl+Return"},
    {Key::Kind::kEsc, "Escape"},           {Key::Kind::kUp, "Up"},
    {Key::Kind::kDown, "Down"},            {Key::Kind::kLeft, "Left"},
    {Key::Kind::kRight, "Right"},          {Key::Kind::kHome, "Home"},
    {Key::Kind::kEnd, "End"},              {Key::Kind::kPgUp, "PgUp"},
    {Key::Kind::kPgDn, "PgDn"},            {Key::Kind::kCtrlHome, "Ctrl+Home"},
    {Key::Kind::kCtrlEnd, "Ctrl+End"},     {Key::Kind::kCtrlLeft, "Ctrl+Left"},
    {Key::Kind::kCtrlRight, "Ctrl+Right"}, {Key::Kind::kIns, "Ins"},
    {Key::Kind::kDel, "Del"},              {Key::Kind::kBackspace, "Backspace"},
    {Key::Kind::kCtrlBackspace, "Ctrl+Backspace"},
    {Key::Kind::kTab, "Tab"},              {Key::Kind::kShiftTab, "Shift+Tab"},
    {Key::Kind::kCtrlW, "Ctrl+W"},         {Key::Kind::kCtrlY, "Ctrl+Y"},
    {Key::Kind::kCtrlU, "Ctrl+U"},         {Key::Kind::kCtrlT, "Ctrl+T"},
};

struct NamedModifier {
  Key::Modifier modifier;
  const char* prefix;
};

// Checked in this order when names are parsed. A key with no modifier gets no prefix.
constexpr NamedModifier kModifiers[] = {
    {Key::Modifier::kShift, "Shift+"},
    {Key::Modifier::kCtrl, "Ctrl+"},
    {Key::Modifier::kAlt, "Alt+"},
};

// "F1".."F12" to 1..12; 0 for anything else.
int FunctionNumber(const std::string& name) {
  // Only names of two or three bytes starting with 'F' are considered.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
  int n = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  // "F0", "F01" and "F13" are all refused.
  if (name[1] == '0' || n < 1 || n > 12) return 0;
  return n;
}

}  // namespace

std::string KeyName(const Key& key) {
  switch (key.kind) {
    case Key::Kind::kChar:
      // A space is spelled out; every other character is returned as its single byte.
      if (key.ch == ' ') return "Space";
      return std::string(1, static_cast<char>(key.ch));
    case Key::Kind::kFunction: {
      std::string name;
      // Modifier kNone matches no entry, so a plain F5 is written as "F5".
      for (const auto& m : kModifiers) {
        if (m.modifier == key.modifier) name = m.prefix;
      }
      return name + "F" + std::to_string(key.number);
    }
    case Key::Kind::kOther:
      return key.other_name;
    // Kinds that are not in the table, such as kResize and kInputEnded, fall back to other_name,
    // which is empty unless it was set.
    default:
      for (const auto& named : kNamedKinds) {
        if (named.kind == key.kind) return named.name;
      }
      return key.other_name;
  }
}

Key KeyFromName(const std::string& name) {
  // Single characters are checked first, so "F" alone is a character and not a function key.
  if (name.size() == 1) return Key::Char(static_cast<unsigned char>(name[0]));
  if (name == "Space") return Key::Char(' ');
  // Full names are checked before any prefix is split off, so "Ctrl+Home" and "Shift+Tab" become
  // their own kinds rather than modifier plus key.
  for (const auto& named : kNamedKinds) {
    if (name == named.name) return Key::Of(named.kind);
  }
  std::string rest = name;
  Key::Modifier modifier = Key::Modifier::kNone;
  for (const auto& m : kModifiers) {
    std::string prefix = m.prefix;
    if (name.compare(0, prefix.size(), prefix) == 0) {
      modifier = m.modifier;
      rest = name.substr(prefix.size());
      break;
    }
  }
  // "Alt+F3" gives Function(3, kAlt), which KeyName writes back as "Alt+F3". A prefixed name that
  // is not a function key, such as "Ctrl+X", falls through to kOther with the whole name kept.
  if (int n = FunctionNumber(rest); n > 0) return Key::Function(n, modifier);
  Key other = Key::Of(Key::Kind::kOther);
  other.other_name = name;
  return other;
}

}  // namespace platform
