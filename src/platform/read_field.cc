/*
 * Edits one fixed-width field in place. Run draws the stored value, then passes each key from
 * Console::NextKey to Apply until one ends the read. Editing happens in buffer_, a copy taken by
 * Enter, and reaches the caller's string only through Leave. buffer_ always keeps width_ bytes,
 * since typing, deleting and restoring each keep its length, so pos_ stays a valid index while
 * editing.
 */
#include "platform/read_field.h"

#include <algorithm>

#include "platform/console.h"

namespace platform {

// shown_ is the part of the field that fits on the screen: a 12-byte value at column 75 of an
// 80-column screen shows 5 columns, and a column past the edge gives 0.
FieldRead::FieldRead(Console& console, int row, int col, std::string& value)
    : console_(console),
      row_(row),
      col_(col),
      value_(value),
      width_(static_cast<int>(value.size())),
      shown_(std::max(0, std::min(width_, console.screen_.cols() - col))) {}

void FieldRead::Draw(const std::string& text, CellStyle style) {
  console_.screen_.Put(row_, col_, text);
  if (shown_ > 0) console_.SetSpan({row_, col_, shown_, style});
  // The cursor stays on the last byte even when pos_ has run past it after the field was filled.
  console_.screen_.SetPos(row_, col_ + std::min(pos_, width_ - 1));
  console_.Refresh();
}

void FieldRead::Enter() {
  entered_ = value_;
  buffer_ = value_;
  pos_ = 0;
}

void FieldRead::Leave() {
  if (buffer_ != entered_) value_ = buffer_;
}

void FieldRead::LeaveAndEnter() {
  Leave();
  Enter();
}

void FieldRead::Type(char c) {
  if (console_.insert_mode_) {
    // Insert mode drops the field's last byte so the width stays the same.
    buffer_.insert(buffer_.begin() + pos_, c);
    buffer_.pop_back();
  } else {
    buffer_[pos_] = c;
  }
}

void FieldRead::DeleteAt(int at) {
  buffer_.erase(buffer_.begin() + at);
  buffer_.push_back(' ');
}

void FieldRead::Run() {
  console_.alternate_.Flush();
  if (width_ == 0) return;
  Draw(value_, CellStyle::kInactiveField);
  Enter();
  Draw(buffer_, CellStyle::kActiveField);
  for (;;) {
    const Key key = console_.NextKey([&] { Draw(buffer_, CellStyle::kActiveField); });
    if (Apply(key)) break;
    Draw(buffer_, CellStyle::kActiveField);
  }
  pos_ = std::min(pos_, width_ - 1);
  Draw(value_, CellStyle::kInactiveField);
}

bool FieldRead::Apply(const Key& key) {
  switch (key.kind) {
    case Key::Kind::kChar:
      if (key.ch < 32) return false;
      Type(static_cast<char>(key.ch));
      if (++pos_ >= width_) {
        Leave();
        return true;
      }
      return false;
    case Key::Kind::kEnter:
    case Key::Kind::kCtrlEnter:
    case Key::Kind::kPgUp:
    case Key::Kind::kPgDn:
    case Key::Kind::kCtrlW:
    case Key::Kind::kCtrlEnd:
      Leave();
      return true;
    case Key::Kind::kEsc:
      // Esc skips Leave: value_ keeps whatever earlier moves stored, and only the edits since the
      // last Enter are lost.
      buffer_ = entered_;
      return true;
    case Key::Kind::kDel:
      DeleteAt(pos_);
      return false;
    case Key::Kind::kCtrlY:
      std::fill(buffer_.begin() + pos_, buffer_.end(), ' ');
      return false;
    case Key::Kind::kCtrlU:
      buffer_ = entered_;
      pos_ = 0;
      return false;
    case Key::Kind::kUp:
    case Key::Kind::kDown:
    case Key::Kind::kTab:
    case Key::Kind::kShiftTab:
    case Key::Kind::kCtrlHome:
      LeaveAndEnter();
      return false;
    case Key::Kind::kLeft:
      if (pos_ > 0) {
        --pos_;
      } else {
        LeaveAndEnter();
      }
      return false;
    case Key::Kind::kRight:
      if (pos_ < width_ - 1) {
        ++pos_;
      } else {
        LeaveAndEnter();
      }
      return false;
    case Key::Kind::kHome:
      pos_ = 0;
      return false;
    case Key::Kind::kEnd: {
      size_t last = buffer_.find_last_not_of(' ');
      // Goes just past the last non-blank byte, capped at the last column: with width 4, "ab  "
      // gives 2 and "abcd" gives 3.
      pos_ = last == std::string::npos ? 0 : std::min<int>(static_cast<int>(last) + 1, width_ - 1);
      return false;
    }
    case Key::Kind::kBackspace:
      if (pos_ > 0) DeleteAt(--pos_);
      return false;
    case Key::Kind::kIns:
      console_.insert_mode_ = !console_.insert_mode_;
      return false;
    default:
      // Function keys, Ctrl+Left/Right, Ctrl+Backspace, Ctrl+T and every
      // other key leave the field as it is.
      return false;
  }
}

}  // namespace platform
