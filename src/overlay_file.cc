// Step 9: "temp.txt" becomes "overlay.txt": the line breaks of its first 10
// bytes, every byte 26 after them and the blanks ending the last 512-byte
// block are dropped. Then the screen comes back on, cleared.
#include "tarnwick.h"

namespace {
constexpr int kHead = 10;
constexpr int kBlock = 512;
}

void FinishOverlayFile(Run& run) {
  platform::SetPlace("TARNWICK: overlay file");
  const std::string lines_file = work::kOverlayLinesFile;  // `vinp`
  const std::string map_file = work::kOverlayFile;          // `vout`
  // Both failures are told; going on, an unread "temp.txt" gives nothing,
  // and nothing is written to an "overlay.txt" that cannot be made.
  int infile = platform::FOpenTold(lines_file);
  platform::FErase(map_file);
  int outfile = platform::FCreateTold(map_file);

  std::string buffer = platform::Space(kHead);
  platform::FRead(infile, buffer, kHead);
  buffer = platform::StrTran(buffer, "\r\n", "");
  buffer = platform::StrTran(buffer, "\n", "");
  int kept_length = static_cast<int>(platform::Trim(buffer).size());  // `v2`
  platform::FWrite(outfile, buffer, kept_length);

  buffer = platform::Space(kBlock);
  for (;;) {
    int bytes_read = platform::FRead(infile, buffer, kBlock);  // `v1`
    buffer = platform::StrTran(buffer, "\x1a", "");
    if (bytes_read < kBlock) {
      kept_length = static_cast<int>(platform::Trim(buffer).size());
      platform::FWrite(outfile, buffer, kept_length);
      break;
    }
    platform::FWrite(outfile, buffer);
    buffer = platform::Space(kBlock);
  }
  platform::FClose(infile);
  platform::FClose(outfile);

  run.console.SetScreenOutput(true);
  run.console.Clear();
}
