// The ncurses terminal. This is the only file that includes <curses.h>.
#include <curses.h>
#include <term.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/terminal.h"

// <term.h> names every capability as a macro; keep them out of the code below.
#undef lines
#undef columns

namespace platform {

namespace {

constexpr int kEscDelayMs = 25;

// Key codes of xterm-style extended keys that terminfo lists by name only.
struct ExtendedKeys {
  int ctrl_home = -1, ctrl_end = -1, ctrl_left = -1, ctrl_right = -1;
};

int DefinedKey(const char* cap) {
  char* seq = tigetstr(cap);
  if (seq == nullptr || seq == reinterpret_cast<char*>(-1)) return -1;
  int code = key_defined(seq);
  return code > 0 ? code : -1;
}

Key Other(const std::string& name) {
  Key key = Key::Of(Key::Kind::kOther);
  key.other_name = name;
  return key;
}

// xterm modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4).
Key::Modifier ModifierOf(int param) {
  int bits = param - 1;
  if (bits & 4) return Key::Modifier::kCtrl;
  if (bits & 2) return Key::Modifier::kAlt;
  if (bits & 1) return Key::Modifier::kShift;
  return Key::Modifier::kNone;
}

// The function key of ncurses' numbering: F13..F24 are Shift+F1..F12,
// F25..F36 Ctrl, F37..F48 Ctrl+Shift, F49..F60 Alt, F61..F63 Alt+Shift.
Key FunctionFromCurses(int n) {
  int base = (n - 1) % 12 + 1;
  switch ((n - 1) / 12) {
    case 0: return Key::Function(base);
    case 1: return Key::Function(base, Key::Modifier::kShift);
    case 2: return Key::Function(base, Key::Modifier::kCtrl);
    case 3: return Key::Function(base, Key::Modifier::kCtrl);
    default: return Key::Function(base, Key::Modifier::kAlt);
  }
}

class CursesTerminal : public Terminal {
 public:
  CursesTerminal() {
    std::setlocale(LC_ALL, "");
    set_escdelay(kEscDelayMs);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw std::runtime_error("cannot start the terminal");
    // Stay on the terminal's normal screen, so that the program's last
    // screen is still there after it ends: let ncurses send its switch to
    // the alternate screen, switch back at once (putp goes through stdio,
    // hence the flush), and take the switch back out of the description so
    // that endwin does not send it.
    refresh();
    if (exit_ca_mode != nullptr) putp(exit_ca_mode);
    std::fflush(stdout);
    enter_ca_mode = nullptr;
    exit_ca_mode = nullptr;
    clearok(curscr, TRUE);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    idlok(stdscr, FALSE);
    if (has_colors()) {
      start_color();
      use_default_colors();
      // Normal cells keep the terminal's own colours (pair 0 with defaults).
      init_pair(1, COLOR_WHITE, COLOR_BLUE);
      init_pair(2, COLOR_BLACK, COLOR_CYAN);
      has_colors_ = true;
    }
    extended_.ctrl_home = DefinedKey("kHOM5");
    extended_.ctrl_end = DefinedKey("kEND5");
    extended_.ctrl_left = DefinedKey("kLFT5");
    extended_.ctrl_right = DefinedKey("kRIT5");
    rows_ = LINES;
    cols_ = COLS;
    clear();
    refresh();
  }

  ~CursesTerminal() override { Shutdown(); }

  int rows() const override { return rows_; }
  int cols() const override { return cols_; }

  void Show(const Screen& screen, const std::vector<StyledSpan>& spans) override {
    if (done_) return;
    last_ = screen;
    last_spans_ = spans;
    Render();
  }

  Key ReadKey() override {
    for (;;) {
      int c = getch();
      if (c == ERR) continue;
      if (c == KEY_RESIZE) {
        Render();
        continue;
      }
      return Translate(c);
    }
  }

  void Shutdown() override {
    if (done_) return;
    done_ = true;
    attrset(A_NORMAL);
    curs_set(1);
    refresh();
    endwin();
    // endwin leaves the cursor in the bottom row; put it back where the
    // program left it so the shell goes on below the last screen.
    const char* move = tiparm(cursor_address, cursor_row_, cursor_col_);
    if (move != nullptr) putp(move);
    std::fflush(stdout);
    delscreen(screen_);
    screen_ = nullptr;
  }

 private:
  attr_t AttrOf(CellStyle style) const {
    switch (style) {
      case CellStyle::kActiveField: return A_REVERSE;
      case CellStyle::kInactiveField: return A_UNDERLINE;
      case CellStyle::kBox: return has_colors_ ? COLOR_PAIR(1) | A_BOLD : A_BOLD;
      case CellStyle::kBoxSelected: return has_colors_ ? COLOR_PAIR(2) : A_REVERSE;
      case CellStyle::kNormal: break;
    }
    return A_NORMAL;
  }

  void Render() {
    if (!last_) return;
    const Screen& s = *last_;
    const int rows = std::min(s.rows(), LINES);
    const int cols = std::min(s.cols(), COLS);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        attr_t attr = A_NORMAL;
        for (const auto& span : last_spans_) {
          if (span.row == r && c >= span.col && c < span.col + span.len) attr = AttrOf(span.style);
        }
        unsigned char ch = static_cast<unsigned char>(s.At(r, c));
        // One byte is one cell: bytes that are no printable ASCII show as '?'.
        chtype shown = (ch < 32 || ch > 126) ? '?' : ch;
        // The bottom-right cell reports ERR (the cursor cannot move past
        // it) but is written all the same.
        mvaddch(r, c, shown | attr);
      }
    }
    cursor_row_ = std::min(s.row(), LINES - 1);
    cursor_col_ = std::min(s.col(), COLS - 1);
    move(cursor_row_, cursor_col_);
    curs_set(1);
    refresh();
  }

  // Reads the rest of an escape sequence that ncurses did not know.
  int NextByte() {
    timeout(kEscDelayMs);
    int c = getch();
    timeout(-1);
    return c;
  }

  Key ParseEscape() {
    int c = NextByte();
    if (c == ERR) return Key::Of(Key::Kind::kEsc);
    if (c >= KEY_F(1) && c <= KEY_F(12)) {
      return Key::Function(c - KEY_F(0), Key::Modifier::kAlt);
    }
    if (c == 27) {
      // ESC ESC ...: Alt with a key that starts with ESC itself.
      Key inner = ParseEscape();
      if (inner.kind == Key::Kind::kFunction) inner.modifier = Key::Modifier::kAlt;
      return inner;
    }
    if (c != '[' && c != 'O') {
      if (c >= 32 && c < 127) return Other(std::string("Alt+") + static_cast<char>(c));
      Key inner = Translate(c);
      if (inner.kind == Key::Kind::kFunction) inner.modifier = Key::Modifier::kAlt;
      return inner;
    }
    // CSI or SS3: parameters, then a final byte.
    std::string params;
    int final_byte = ERR;
    for (int i = 0; i < 16; ++i) {
      int b = NextByte();
      if (b == ERR) break;
      if ((b >= '0' && b <= '9') || b == ';') {
        params += static_cast<char>(b);
        continue;
      }
      final_byte = b;
      break;
    }
    int first = 0, modifier = 1;
    size_t semi = params.find(';');
    try {
      if (!params.empty()) first = std::stoi(params.substr(0, semi));
      if (semi != std::string::npos && semi + 1 < params.size()) modifier = std::stoi(params.substr(semi + 1));
    } catch (const std::exception&) {
      return Other("Escape" + params);
    }
    const Key::Modifier mod = ModifierOf(modifier);
    const bool ctrl = mod == Key::Modifier::kCtrl;
    switch (final_byte) {
      case 'P': return Key::Function(1, mod);
      case 'Q': return Key::Function(2, mod);
      case 'R': return Key::Function(3, mod);
      case 'S': return Key::Function(4, mod);
      case 'A': return Key::Of(Key::Kind::kUp);
      case 'B': return Key::Of(Key::Kind::kDown);
      case 'C': return Key::Of(ctrl ? Key::Kind::kCtrlRight : Key::Kind::kRight);
      case 'D': return Key::Of(ctrl ? Key::Kind::kCtrlLeft : Key::Kind::kLeft);
      case 'H': return Key::Of(ctrl ? Key::Kind::kCtrlHome : Key::Kind::kHome);
      case 'F': return Key::Of(ctrl ? Key::Kind::kCtrlEnd : Key::Kind::kEnd);
      case 'Z': return Key::Of(Key::Kind::kShiftTab);
      case 'M': return Key::Of(Key::Kind::kEnter);
      case '~':
        switch (first) {
          case 1: case 7: return Key::Of(ctrl ? Key::Kind::kCtrlHome : Key::Kind::kHome);
          case 4: case 8: return Key::Of(ctrl ? Key::Kind::kCtrlEnd : Key::Kind::kEnd);
          case 2: return Key::Of(Key::Kind::kIns);
          case 3: return Key::Of(Key::Kind::kDel);
          case 5: return Key::Of(Key::Kind::kPgUp);
          case 6: return Key::Of(Key::Kind::kPgDn);
          case 11: case 12: case 13: case 14: case 15: return Key::Function(first - 10, mod);
          case 17: case 18: case 19: case 20: case 21: return Key::Function(first - 11, mod);
          case 23: case 24: return Key::Function(first - 12, mod);
          default: break;
        }
        break;
      default:
        break;
    }
    return Other("Escape" + std::string(1, static_cast<char>(c)) + params +
                 (final_byte == ERR ? std::string() : std::string(1, static_cast<char>(final_byte))));
  }

  Key Translate(int c) {
    if (c == 27) return ParseEscape();
    if (c >= KEY_F(1) && c <= KEY_F(63)) return FunctionFromCurses(c - KEY_F(0));
    if (c == extended_.ctrl_home) return Key::Of(Key::Kind::kCtrlHome);
    if (c == extended_.ctrl_end) return Key::Of(Key::Kind::kCtrlEnd);
    if (c == extended_.ctrl_left) return Key::Of(Key::Kind::kCtrlLeft);
    if (c == extended_.ctrl_right) return Key::Of(Key::Kind::kCtrlRight);
    switch (c) {
      case '\r': case KEY_ENTER: return Key::Of(Key::Kind::kEnter);
      case '\n': return Key::Of(Key::Kind::kCtrlEnter);
      case '\t': return Key::Of(Key::Kind::kTab);
      case KEY_BTAB: return Key::Of(Key::Kind::kShiftTab);
      case 127: case KEY_BACKSPACE: return Key::Of(Key::Kind::kBackspace);
      case 8: return Key::Of(Key::Kind::kCtrlBackspace);
      case 23: return Key::Of(Key::Kind::kCtrlW);
      case 25: return Key::Of(Key::Kind::kCtrlY);
      case 21: return Key::Of(Key::Kind::kCtrlU);
      case 20: return Key::Of(Key::Kind::kCtrlT);
      case KEY_UP: return Key::Of(Key::Kind::kUp);
      case KEY_DOWN: return Key::Of(Key::Kind::kDown);
      case KEY_LEFT: return Key::Of(Key::Kind::kLeft);
      case KEY_RIGHT: return Key::Of(Key::Kind::kRight);
      case KEY_HOME: return Key::Of(Key::Kind::kHome);
      case KEY_END: return Key::Of(Key::Kind::kEnd);
      case KEY_PPAGE: return Key::Of(Key::Kind::kPgUp);
      case KEY_NPAGE: return Key::Of(Key::Kind::kPgDn);
      case KEY_IC: return Key::Of(Key::Kind::kIns);
      case KEY_DC: return Key::Of(Key::Kind::kDel);
      case KEY_SLEFT: return Key::Of(Key::Kind::kLeft);
      case KEY_SRIGHT: return Key::Of(Key::Kind::kRight);
      case KEY_SHOME: return Key::Of(Key::Kind::kHome);
      case KEY_SEND: return Key::Of(Key::Kind::kEnd);
      case KEY_SDC: return Key::Of(Key::Kind::kDel);
      case KEY_SIC: return Key::Of(Key::Kind::kIns);
      default: break;
    }
    if (c >= 32 && c <= 255 && c != 127) return Key::Char(static_cast<unsigned char>(c));
    if (c >= 1 && c < 32) return Other(std::string("Ctrl+") + static_cast<char>('A' + c - 1));
    if (c == 0) return Other("Ctrl+Space");
    const char* name = keyname(c);
    return Other(name != nullptr ? name : "Key" + std::to_string(c));
  }

  SCREEN* screen_ = nullptr;
  int rows_ = 25, cols_ = 80;
  bool has_colors_ = false;
  bool done_ = false;
  ExtendedKeys extended_;
  std::optional<Screen> last_;
  std::vector<StyledSpan> last_spans_;
  int cursor_row_ = 0, cursor_col_ = 0;
};

}  // namespace

std::unique_ptr<Terminal> MakeCursesTerminal() { return std::make_unique<CursesTerminal>(); }

}  // namespace platform
