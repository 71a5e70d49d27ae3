// A headless terminal that keeps every screen it was shown, for tests that
// look at what was on the screen at some moment, not only at the end.
#ifndef TARNWICK_TESTS_PLATFORM_FILMING_TERMINAL_H_
#define TARNWICK_TESTS_PLATFORM_FILMING_TERMINAL_H_

#include <string>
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

  std::vector<std::string> frames;
};

}  // namespace platform

#endif  // TARNWICK_TESTS_PLATFORM_FILMING_TERMINAL_H_
