// A headless terminal that keeps every screen it was shown, for tests that
// look at what was on the screen at some moment, not only at the end.
#ifndef TARNWICK_TESTS_PLATFORM_FILMING_TERMINAL_H_
#define TARNWICK_TESTS_PLATFORM_FILMING_TERMINAL_H_

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/test_seams.h"

namespace platform {

class FilmingTerminal : public HeadlessTerminal {
 public:
  void Show(const Screen& screen, const std::vector<StyledSpan>& spans) override {
    HeadlessTerminal::Show(screen, spans);
    frames.push_back(screen.Dump());
  }
  // The first frame that shows `text`, or -1.
  long FirstWith(const std::string& text) const {
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].find(text) != std::string::npos) return static_cast<long>(i);
    }
    return -1;
  }
  bool AnyFrameHas(const std::string& text) const { return FirstWith(text) >= 0; }

  // A resize that, like a real terminal's, takes effect when the console
  // reads it: rows() and cols() give the new size from then on.
  void PushResize(int rows, int cols) {
    sizes_.push_back({rows, cols});
    PushKey(Key::Of(Key::Kind::kResize));
  }
  Key ReadKey() override {
    Key key = HeadlessTerminal::ReadKey();
    if (key.kind == Key::Kind::kResize && !sizes_.empty()) {
      SetSize(sizes_.front().first, sizes_.front().second);
      sizes_.pop_front();
    }
    return key;
  }

  std::vector<std::string> frames;

 private:
  std::deque<std::pair<int, int>> sizes_;
};

}  // namespace platform

#endif  // TARNWICK_TESTS_PLATFORM_FILMING_TERMINAL_H_
