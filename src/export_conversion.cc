// Step 3: copies the export to "temp1.txt" in blocks of 100 bytes without its
// NUL bytes, so that a 16-bit export becomes 8-bit text. The last, short
// block loses its trailing blanks. Many blocks are read and written at once:
// the bytes written, and what a failed write loses, are those of a copy block
// by block, in far fewer calls.
#include <algorithm>
#include <cstring>
#include <vector>

#include "tarnwick.h"

namespace {

constexpr int kBlock = 100;
constexpr int kChunk = 655 * kBlock;  // whole blocks, about 64 KB

// Appends the `n` bytes at `p` to `out`, leaving out the NUL bytes.
void AppendWithoutNul(std::string& out, const char* p, size_t n) {
  const char* end = p + n;
  while (p < end) {
    const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
    if (nul == nullptr) {
      out.append(p, end);
      return;
    }
    out.append(p, nul);
    p = nul + 1;
  }
}

// Writes the copies of consecutive blocks, block i ending at ends[i] in
// `copies`. A write that stores fewer bytes than asked raises error 104; when
// the run goes on, the copy goes on with the block after the one that failed.
void WriteBlocks(int outfile, std::string_view copies, const std::vector<size_t>& ends) {
  size_t at = 0;
  while (at < copies.size()) {
    size_t stop = at + static_cast<size_t>(platform::FWrite(outfile, copies.substr(at)));
    if (stop >= copies.size()) return;
    at = *std::upper_bound(ends.begin(), ends.end(), stop);
  }
}

}  // namespace

void ConvertExport(Run& /*run*/) {
  platform::SetPlace("TARNWICK: export conversion");
  // An export that cannot be read, and a copy that cannot be made, are told;
  // going on, the run takes the export as one without lines, and the copy
  // as whatever "temp1.txt" the folder then holds.
  int infile = platform::FOpen("scopus.ris");
  if (infile < 0) {
    platform::RaiseError({"BASE", platform::kErrFileOpen, "open error: scopus.ris", "FOPEN", ""});
  }
  platform::FErase("temp1.txt");
  int outfile = platform::FCreate("temp1.txt");
  if (outfile < 0) {
    platform::RaiseError({"BASE", platform::kErrFileOpen, "create error: temp1.txt", "FCREATE", ""});
  }
  std::string buffer = platform::Space(kChunk);
  std::string buffer2;
  buffer2.reserve(kChunk);
  std::vector<size_t> ends;
  for (;;) {
    int v1 = platform::FRead(infile, buffer, kChunk);
    buffer2.clear();
    ends.clear();
    // A short read (the end of the file, or a failed read) ends the copy: the
    // whole blocks read are written as they are, and the last, short block
    // (the empty one when the file ends at a block boundary) without the
    // blanks that end it, which are the fill beyond the bytes read and any
    // blanks that end the export itself.
    size_t read = static_cast<size_t>(std::max(v1, 0));
    for (size_t at = 0; at + kBlock <= read; at += kBlock) {
      AppendWithoutNul(buffer2, buffer.data() + at, kBlock);
      ends.push_back(buffer2.size());
    }
    if (v1 < kChunk) {
      size_t whole = read / kBlock * kBlock;
      std::string last;
      AppendWithoutNul(last, buffer.data() + whole, read - whole);
      buffer2 += platform::Trim(last);
      ends.push_back(buffer2.size());
    }
    WriteBlocks(outfile, buffer2, ends);
    if (v1 < kChunk) break;
  }
  platform::FClose(infile);
  platform::FClose(outfile);
}
