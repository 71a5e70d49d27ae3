// The run-time error box: drawn over the current screen, which is put back
// when the box closes. Reached through Console::ShowErrorBox.
#ifndef TARNWICK_PLATFORM_ERROR_BOX_VIEW_H_
#define TARNWICK_PLATFORM_ERROR_BOX_VIEW_H_

#include <string>
#include <vector>

#include "platform/error_box.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace platform {

class Console;

class ErrorBoxView {
 public:
  ErrorBoxView(Console& console, const RuntimeError& error);
  // Shows the box until the user chose: Abort, or Ignore after its
  // confirmation. The screen is put back.
  ErrorChoice Run();

 private:
  // The screen under the box, grown to the terminal's size where that is
  // larger.
  void PutBack();
  // What the terminal shows of the screen under the box, with the box over
  // it laid out for the terminal's size, the choice `selected_` marked.
  void Draw();
  void DrawFrame(int top, int left, int height, int width, const std::string& title);
  // The box's own confirmation of Ignore, and the information boxes of
  // the other choices, over the error box.
  bool ConfirmIgnore();
  void ShowInfoBox(const std::string& title, const std::vector<std::string>& lines);

  Console& console_;
  const RuntimeError& error_;
  const Screen saved_screen_;
  const std::vector<StyledSpan> saved_spans_;
  int selected_;
};

}  // namespace platform

#endif  // TARNWICK_PLATFORM_ERROR_BOX_VIEW_H_
