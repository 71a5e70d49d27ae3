// The one-field read: edits a value in place at a row and column with the
// console's default settings (confirm off, escape on, read-exit off, no
// delimiters). A field that is filled ends the read at once. Reached through
// Console::ReadField.
#ifndef TARNWICK_PLATFORM_READ_FIELD_H_
#define TARNWICK_PLATFORM_READ_FIELD_H_

#include <string>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace platform {

class Console;

class FieldRead {
 public:
  // `value`'s length is the field's width; the read changes it in place.
  FieldRead(Console& console, int row, int col, std::string& value);
  // Reads keys until one ends the read; the field is then drawn inactive.
  void Run();

 private:
  void Draw(const std::string& text, CellStyle style);
  // Entering the field: editing starts again from the value.
  void Enter();
  // Leaving stores a changed field; the validation always lets it go.
  void Leave();
  // A move to another field comes back to this one, the only one.
  void LeaveAndEnter();
  // Applies one key; true when it ends the read.
  bool Apply(const Key& key);
  void Type(char c);
  void DeleteAt(int at);

  Console& console_;
  const int row_, col_;
  std::string& value_;
  const int width_;
  const int shown_;       // the columns of the field on the screen
  std::string entered_;   // the value when the field was last entered
  std::string buffer_;    // what the field shows while it is edited
  int pos_ = 0;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_READ_FIELD_H_
