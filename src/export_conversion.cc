// Step 3: copies the export to "temp1.txt" in blocks of 100 bytes without its
// NUL bytes, so that a 16-bit export becomes 8-bit text.
#include "tarnwick.h"

namespace {
constexpr int kBlock = 100;
}

void ConvertExport(Run& /*run*/) {
  platform::SetPlace("TARNWICK: export conversion");
  int infile = platform::FOpen("scopus.ris");
  platform::FErase("temp1.txt");
  int outfile = platform::FCreate("temp1.txt");
  std::string buffer;
  std::string buffer2;
  for (;;) {
    buffer = platform::Space(kBlock);
    int v1 = platform::FRead(infile, buffer, kBlock);
    buffer2.clear();
    for (char c : buffer)
      if (c != '\0') buffer2 += c;
    if (v1 < kBlock) {
      // The last block: its trailing blanks are the fill beyond the bytes read
      // (and any blanks that end the export itself).
      int v2 = static_cast<int>(platform::Trim(buffer2).size());
      platform::FWrite(outfile, buffer2, v2);
      break;
    }
    platform::FWrite(outfile, buffer2);
  }
  platform::FClose(infile);
  platform::FClose(outfile);
}
