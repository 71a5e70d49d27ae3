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
  const std::string vinp = "temp.txt";
  const std::string vout = "overlay.txt";
  // Both failures are told; going on, an unread "temp.txt" gives nothing,
  // and nothing is written to an "overlay.txt" that cannot be made.
  int infile = platform::FOpen(vinp);
  if (infile < 0) {
    platform::RaiseError({"BASE", platform::kErrFileOpen, "open error: " + vinp, "FOPEN", ""});
  }
  platform::FErase(vout);
  int outfile = platform::FCreate(vout);
  if (outfile < 0) {
    platform::RaiseError({"BASE", platform::kErrFileOpen, "create error: " + vout, "FCREATE", ""});
  }

  std::string buffer = platform::Space(kHead);
  platform::FRead(infile, buffer, kHead);
  buffer = platform::StrTran(buffer, "\r\n", "");
  buffer = platform::StrTran(buffer, "\n", "");
  int v2 = static_cast<int>(platform::Trim(buffer).size());
  platform::FWrite(outfile, buffer, v2);

  buffer = platform::Space(kBlock);
  for (;;) {
    int v1 = platform::FRead(infile, buffer, kBlock);
    buffer = platform::StrTran(buffer, "\x1a", "");
    if (v1 < kBlock) {
      v2 = static_cast<int>(platform::Trim(buffer).size());
      platform::FWrite(outfile, buffer, v2);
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
