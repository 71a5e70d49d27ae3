// The ncurses terminal. This is the only file that includes <curses.h>.
// The wide-character calls show the characters beyond ASCII.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/terminal.h"

// <term.h> names every capability as a macro; keep them out of the code below.
#undef lines
#undef columns

namespace platform {

namespace {

constexpr int kEscDelayMs = 25;
// The run-time error box, with its choices, needs this much room; the
// screens are laid out for 80 by 25.
constexpr int kLeastRows = 10;
constexpr int kLeastCols = 40;
// A character beyond ASCII inside an escape sequence (Alt with such a key).
constexpr int kNonAscii = 0x7fffff;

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

// What the program needs of its terminal, checked before anything is shown
// or written: both standard streams on a terminal, a terminal type with a
// description that can place text at a row and column, and room for the
// error box. Empty when all is well.
std::string TerminalProblem() {
  if (!isatty(STDIN_FILENO)) return "standard input is not a terminal; run tarnwick in a terminal window";
  if (!isatty(STDOUT_FILENO)) return "standard output is not a terminal; run tarnwick in a terminal window";
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    return std::string(type == nullptr ? "TERM is not set" : "TERM is empty") +
           ", so the terminal type is unknown; set TERM to the terminal's type (such as xterm-256color)";
  }
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    if (status == -1) return "no terminal descriptions (terminfo) are installed; cannot drive TERM=" + std::string(type);
    return "unknown terminal type TERM=" + std::string(type) + "; set TERM to the terminal's type (such as xterm-256color)";
  }
  const bool addressable = cursor_address != nullptr;
  // setupterm has put the size that ncurses will use (the window's, or
  // LINES and COLUMNS) into the description.
  const int rows = tigetnum("lines"), cols = tigetnum("cols");
  del_curterm(cur_term);
  if (!addressable) {
    return "the terminal TERM=" + std::string(type) +
           " cannot place text at a row and column; run tarnwick in a full-screen terminal (such as xterm)";
  }
  if (rows < kLeastRows || cols < kLeastCols) {
    return "the terminal has " + std::to_string(cols) + " columns and " + std::to_string(rows) +
           " rows; tarnwick needs at least " + std::to_string(kLeastCols) + " columns and " +
           std::to_string(kLeastRows) + " rows (its screens are laid out for 80 by 25)";
  }
  return {};
}

// What an interrupt (SIGINT, SIGTERM, SIGQUIT) or a hang-up signal (SIGHUP)
// needs to leave the terminal sane, prepared while the run goes on because
// the handler may only write.
struct LeaveOnSignal {
  struct termios shell_modes;
  bool have_modes = false;
  // Normal colours, the cursor shown, the keypad reset and the cursor on a
  // fresh line below the last screen; two copies, the one in use by index.
  std::array<std::array<char, 256>, 2> sequence{};
  std::array<size_t, 2> length{};
  std::atomic<int> current{0};
};

LeaveOnSignal& Leaving() {
  static LeaveOnSignal leaving;
  return leaving;
}

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

extern "C" void LeaveOnInterrupt(int sig) {
  LeaveOnSignal& leaving = Leaving();
  if (leaving.have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &leaving.shell_modes);
  const int i = leaving.current.load();
  WriteAll(STDOUT_FILENO, leaving.sequence[i].data(), leaving.length[i]);
  const char* what = sig == SIGINT    ? "tarnwick: interrupted (SIGINT); the run did not finish\n"
                     : sig == SIGQUIT ? "tarnwick: quit (SIGQUIT); the run did not finish\n"
                     : sig == SIGHUP  ? "tarnwick: hung up (SIGHUP); the run did not finish\n"
                                      : "tarnwick: terminated (SIGTERM); the run did not finish\n";
  WriteAll(STDERR_FILENO, what, std::strlen(what));
  _exit(1);
}

void CatchInterrupts() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = LeaveOnInterrupt;
  sigemptyset(&action.sa_mask);
  constexpr std::array<int, 4> kCaught = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
  for (int sig : kCaught) sigaddset(&action.sa_mask, sig);
  for (int sig : kCaught) {
    struct sigaction old;
    // A signal that the caller ignores stays ignored: under nohup a
    // hang-up leaves the run to find its input gone.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

// Appends a capability string (or nothing when the terminal lacks it).
void AppendCap(std::string& out, const char* cap) {
  if (cap != nullptr && cap != reinterpret_cast<const char*>(-1)) out += cap;
}

class CursesTerminal : public Terminal {
 public:
  CursesTerminal() {
    if (std::string problem = TerminalProblem(); !problem.empty()) throw TerminalUnavailable(problem);
    // ncurses needs the character type of the user's locale to read and show
    // characters beyond ASCII; nothing else of the locale is taken, so
    // numbers are read and written alike in every locale.
    std::setlocale(LC_CTYPE, "");
    LeaveOnSignal& leaving = Leaving();
    leaving.have_modes = tcgetattr(STDIN_FILENO, &leaving.shell_modes) == 0;
    // Before newterm, so that ncurses leaves these signals to us.
    CatchInterrupts();
    set_escdelay(kEscDelayMs);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw TerminalUnavailable("cannot start the terminal (TERM=" + std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ")");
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
    // Keys come as UTF-8 in a UTF-8 locale, and in the plain C locale too,
    // where the terminal's character set is not told and UTF-8 is by far the
    // most likely; in an 8-bit locale every byte is a character.
    const std::string codeset = nl_langinfo(CODESET);
    utf8_ = codeset == "UTF-8" || codeset == "ANSI_X3.4-1968";
    for (int byte = 0; byte < 256; ++byte) {
      char out[MB_LEN_MAX];
      std::mbstate_t state{};
      latin1_shown_[byte] = byte >= 160 && std::wcrtomb(out, static_cast<wchar_t>(byte), &state) != static_cast<size_t>(-1);
    }
    clear();
    refresh();
    PrepareLeaving();
  }

  ~CursesTerminal() override { Shutdown(); }

  int rows() const override { return LINES; }
  int cols() const override { return COLS; }

  void Show(const Screen& screen, const std::vector<StyledSpan>& spans) override {
    if (done_) return;
    last_ = screen;
    last_spans_ = spans;
    Render();
  }

  Key ReadKey() override {
    for (;;) {
      const Input in = Next();
      if (in.ended) return Key::Of(Key::Kind::kInputEnded);
      if (in.interrupted) continue;
      if (in.code == KEY_RESIZE && in.is_key_code) {
        // What the terminal kept of its screen through the resize (cut,
        // rewrapped or brought back) is its own: every cell is drawn again.
        clearok(curscr, TRUE);
        Render();
        return Key::Of(Key::Kind::kResize);
      }
      return in.is_key_code ? Translate(in.code) : FromCharacter(in.code);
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
    // The terminal is the shell's again; an interrupt now changes nothing.
    Leaving().length = {0, 0};
    Leaving().have_modes = false;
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
        // One byte is one cell: printable ASCII as itself, the bytes 160 to
        // 255 as their Latin-1 characters where the terminal's character set
        // has them, every other byte as '?'.
        wchar_t shown[2] = {static_cast<wchar_t>((ch < 32 || ch > 126) && !latin1_shown_[ch] ? '?' : ch), 0};
        cchar_t cell;
        setcchar(&cell, shown, attr, 0, nullptr);
        // The bottom-right cell reports ERR (the cursor cannot move past
        // it) but is written all the same.
        mvadd_wch(r, c, &cell);
      }
    }
    // Cells that the model does not cover (the terminal grew) stay blank.
    for (int r = 0; r < LINES; ++r) {
      if (r < rows) {
        if (cols < COLS) mvhline(r, cols, ' ', COLS - cols);
      } else {
        mvhline(r, 0, ' ', COLS);
      }
    }
    cursor_row_ = std::min(s.row(), LINES - 1);
    cursor_col_ = std::min(s.col(), COLS - 1);
    move(cursor_row_, cursor_col_);
    curs_set(1);
    refresh();
    last_used_row_ = -1;
    for (int r = rows - 1; r >= 0 && last_used_row_ < 0; --r) {
      if (s.Row(r).find_first_not_of(' ') != std::string::npos) last_used_row_ = r;
    }
    for (const auto& span : last_spans_) last_used_row_ = std::max(last_used_row_, std::min(span.row, rows - 1));
    PrepareLeaving();
  }

  // What the interrupt handler writes: normal colours, the cursor shown, the
  // keypad reset, and the cursor on the row below the last one in use, or at
  // the bottom with one line feed when the screen is full.
  void PrepareLeaving() {
    std::string out;
    AppendCap(out, exit_attribute_mode);
    AppendCap(out, cursor_normal);
    AppendCap(out, keypad_local);
    const int target = last_used_row_ + 1;
    if (target < LINES) {
      AppendCap(out, tiparm(cursor_address, target, 0));
    } else {
      AppendCap(out, tiparm(cursor_address, LINES - 1, 0));
      out += "\r\n";
    }
    LeaveOnSignal& leaving = Leaving();
    const int spare = 1 - leaving.current.load();
    const size_t n = std::min(out.size(), leaving.sequence[spare].size());
    std::memcpy(leaving.sequence[spare].data(), out.data(), n);
    leaving.length[spare] = n;
    leaving.current.store(spare);
  }

  // One read from the keyboard: a character (its code point), a key code of
  // ncurses, the end of the input, or an interrupted read.
  struct Input {
    int code = 0;
    bool is_key_code = false;
    bool ended = false;
    bool interrupted = false;
  };

  Input Next() {
    errno = 0;
    const int c = getch();
    Input in;
    if (c == ERR) {
      // In blocking mode ERR means the input is gone (end of file, hang-up),
      // unless a signal broke the read off.
      (errno == EINTR ? in.interrupted : in.ended) = true;
      return in;
    }
    in.is_key_code = c >= KEY_MIN;
    in.code = in.is_key_code ? c : CharacterFrom(c);
    return in;
  }

  // The character that begins with the byte `lead`: in a UTF-8 terminal the
  // bytes of one key press are one character (its code point); a byte that
  // does not begin a whole UTF-8 sequence, and every byte in a terminal
  // with an 8-bit character set, is a character of its own.
  int CharacterFrom(int lead) {
    if (!utf8_ || lead < 0xC2 || lead > 0xF4) return lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    int code = lead & (0x3F >> more);
    std::vector<int> taken;
    for (int i = 0; i < more; ++i) {
      timeout(kEscDelayMs);
      const int next = getch();
      timeout(-1);
      if (next == ERR) break;
      taken.push_back(next);
      if (next < 0x80 || next > 0xBF) break;
      code = code << 6 | (next & 0x3F);
    }
    const bool whole = static_cast<int>(taken.size()) == more && taken.back() >= 0x80 && taken.back() <= 0xBF;
    const int least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (whole && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) return code;
    // Not a character: the bytes after the lead are read again as keys.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) ungetch(*it);
    return lead;
  }

  // A character as the field and the waits take it: ASCII through the key
  // table; a code point from 128 to 255 as its Latin-1 byte; any other
  // character as '?', the usual stand-in in 8-bit text.
  Key FromCharacter(int code) {
    if (code < 128) return Translate(code);
    if (code <= 255) return Key::Char(static_cast<unsigned char>(code));
    return Key::Char('?');
  }

  // Reads the rest of an escape sequence that ncurses did not know: the
  // next key code or character (ERR when none follows at once); a character
  // beyond ASCII comes back as kNonAscii.
  int NextByte() {
    timeout(kEscDelayMs);
    const int c = getch();
    timeout(-1);
    if (c == ERR || c >= KEY_MIN || c < 0x80) return c;
    CharacterFrom(c);
    return kNonAscii;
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
    if (c == kNonAscii) return Other("Alt+?");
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
  bool has_colors_ = false;
  bool utf8_ = false;  // keys arrive as UTF-8
  std::array<bool, 256> latin1_shown_{};
  int last_used_row_ = -1;
  bool done_ = false;
  ExtendedKeys extended_;
  std::optional<Screen> last_;
  std::vector<StyledSpan> last_spans_;
  int cursor_row_ = 0, cursor_col_ = 0;
};

}  // namespace

std::unique_ptr<Terminal> MakeCursesTerminal() { return std::make_unique<CursesTerminal>(); }

}  // namespace platform
