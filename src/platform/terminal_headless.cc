/*
 * Records each shown screen's dump, spans and cursor for tests to read, and serves keys queued by
 * PushKey or PushKeys first in, first out, throwing once none are left.
 */
#include <stdexcept>

#include "platform/terminal.h"
#include "platform/test_seams.h"

namespace platform {

void HeadlessTerminal::Show(const Screen& screen, const std::vector<StyledSpan>& spans) {
  last_dump_ = screen.Dump();
  last_spans_ = spans;
  cursor_row_ = screen.row();
  cursor_col_ = screen.col();
  ++shows_;
}

Key HeadlessTerminal::ReadKey() {
  if (keys_.empty()) throw std::runtime_error("headless terminal: no more scripted keys");
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void HeadlessTerminal::PushKeys(const std::vector<std::string>& names) {
  for (const auto& name : names) keys_.push_back(KeyFromName(name));
}

}  // namespace platform
