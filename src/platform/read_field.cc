// The one-field read: edits a value in place at a row and column with the
// console's default settings (confirm off, escape on, read-exit off, no
// delimiters). A field that is filled ends the read at once.
#include <algorithm>

#include "platform/console.h"

namespace platform {

void Console::ReadField(int row, int col, std::string& value) {
  alternate_.Flush();
  const int width = static_cast<int>(value.size());
  if (width == 0) return;
  const int shown = std::max(0, std::min(width, screen_.cols() - col));

  std::string entered;  // the value when the field was last entered
  std::string buffer;   // what the field shows while it is edited
  int pos = 0;

  auto draw = [&](const std::string& text, CellStyle style) {
    screen_.Put(row, col, text);
    if (shown > 0) SetSpan({row, col, shown, style});
    screen_.SetPos(row, col + std::min(pos, width - 1));
    Refresh();
  };
  auto enter = [&] {
    entered = value;
    buffer = value;
    pos = 0;
  };
  // Leaving stores a changed field; the validation always lets it go.
  auto leave = [&] {
    if (buffer != entered) value = buffer;
  };
  auto leave_and_enter = [&] {
    leave();
    enter();
  };

  draw(value, CellStyle::kInactiveField);
  enter();
  draw(buffer, CellStyle::kActiveField);

  for (;;) {
    const Key key = NextKey([&] { draw(buffer, CellStyle::kActiveField); });
    bool ends = false;
    switch (key.kind) {
      case Key::Kind::kChar:
        if (key.ch < 32) break;
        if (insert_mode_) {
          buffer.insert(buffer.begin() + pos, static_cast<char>(key.ch));
          buffer.pop_back();
        } else {
          buffer[pos] = static_cast<char>(key.ch);
        }
        if (++pos >= width) {
          leave();
          ends = true;
        }
        break;
      case Key::Kind::kEnter:
      case Key::Kind::kCtrlEnter:
      case Key::Kind::kPgUp:
      case Key::Kind::kPgDn:
      case Key::Kind::kCtrlW:
      case Key::Kind::kCtrlEnd:
        leave();
        ends = true;
        break;
      case Key::Kind::kEsc:
        buffer = entered;
        ends = true;
        break;
      case Key::Kind::kDel:
        buffer.erase(buffer.begin() + pos);
        buffer.push_back(' ');
        break;
      case Key::Kind::kCtrlY:
        std::fill(buffer.begin() + pos, buffer.end(), ' ');
        break;
      case Key::Kind::kCtrlU:
        buffer = entered;
        pos = 0;
        break;
      case Key::Kind::kUp:
      case Key::Kind::kDown:
      case Key::Kind::kTab:
      case Key::Kind::kShiftTab:
      case Key::Kind::kCtrlHome:
        // With a single field, moving to another field comes back to it.
        leave_and_enter();
        break;
      case Key::Kind::kLeft:
        if (pos > 0) {
          --pos;
        } else {
          leave_and_enter();
        }
        break;
      case Key::Kind::kRight:
        if (pos < width - 1) {
          ++pos;
        } else {
          leave_and_enter();
        }
        break;
      case Key::Kind::kHome:
        pos = 0;
        break;
      case Key::Kind::kEnd: {
        size_t last = buffer.find_last_not_of(' ');
        pos = last == std::string::npos ? 0 : std::min<int>(static_cast<int>(last) + 1, width - 1);
        break;
      }
      case Key::Kind::kBackspace:
        if (pos > 0) {
          --pos;
          buffer.erase(buffer.begin() + pos);
          buffer.push_back(' ');
        }
        break;
      case Key::Kind::kIns:
        insert_mode_ = !insert_mode_;
        break;
      default:
        // Function keys, Ctrl+Left/Right, Ctrl+Backspace, Ctrl+T and every
        // other key leave the field as it is.
        break;
    }
    if (ends) break;
    draw(buffer, CellStyle::kActiveField);
  }
  pos = std::min(pos, width - 1);
  draw(value, CellStyle::kInactiveField);
}

}  // namespace platform
