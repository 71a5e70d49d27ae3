// Keys as the console delivers them, with the names the wait echoes.
#ifndef TARNWICK_PLATFORM_KEYS_H_
#define TARNWICK_PLATFORM_KEYS_H_

#include <string>

namespace platform {

struct Key {
  enum class Kind {
    kChar,  // a character key, codes 32 to 255 (`ch`)
    kEnter, kCtrlEnter, kEsc,
    kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn,
    kCtrlHome, kCtrlEnd, kCtrlLeft, kCtrlRight,
    kIns, kDel, kBackspace, kCtrlBackspace, kTab, kShiftTab,
    kCtrlW, kCtrlY, kCtrlU, kCtrlT,
    kFunction,  // F1..F12 (`number`), with `modifier`
    kOther,     // any other key (`name` says which)
    kResize,      // not a key: the terminal changed its size
    kInputEnded,  // not a key: the input is gone (end of file, hang-up)
  };
  enum class Modifier { kNone, kShift, kCtrl, kAlt };

  Kind kind = Kind::kOther;
  unsigned char ch = 0;        // kChar
  int number = 0;              // kFunction: 1..12
  Modifier modifier = Modifier::kNone;
  std::string other_name;      // kOther

  static Key Char(unsigned char c) { Key k; k.kind = Kind::kChar; k.ch = c; return k; }
  static Key Of(Kind kind) { Key k; k.kind = kind; return k; }
  static Key Function(int n, Modifier m = Modifier::kNone) {
    Key k; k.kind = Kind::kFunction; k.number = n; k.modifier = m; return k;
  }
};

// The name the wait echoes: a printable character as itself, "Return",
// "Escape", "Space", "F1", "Shift+F1", "Up", ...
std::string KeyName(const Key& key);

// Parses a key name as KeyName writes it (and single characters); used by
// scripted keys in tests. Unknown names give kOther with that name.
Key KeyFromName(const std::string& name);

}  // namespace platform

#endif  // TARNWICK_PLATFORM_KEYS_H_
