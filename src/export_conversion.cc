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
  int infile = platform::FOpenTold(work::kExportFile);
  platform::FErase(work::kExportCopyFile);
  int outfile = platform::FCreateTold(work::kExportCopyFile);
  std::string chunk = platform::Space(kChunk);  // `buffer`
  std::string copies;                           // `buffer2`: the blocks without their NUL bytes
  copies.reserve(kChunk);
  std::vector<size_t> ends;
  for (;;) {
    int bytes_read = platform::FRead(infile, chunk, kChunk);  // `v1`
    copies.clear();
    ends.clear();
    // A short read (the end of the file, or a failed read) ends the copy: the
    // whole blocks read are written as they are, and the last, short block
    // (the empty one when the file ends at a block boundary) without the
    // blanks that end it, which are the fill beyond the bytes read and any
    // blanks that end the export itself.
    size_t read = static_cast<size_t>(std::max(bytes_read, 0));
    for (size_t at = 0; at + kBlock <= read; at += kBlock) {
      AppendWithoutNul(copies, chunk.data() + at, kBlock);
      ends.push_back(copies.size());
    }
    if (bytes_read < kChunk) {
      size_t whole = read / kBlock * kBlock;
      std::string last;
      AppendWithoutNul(last, chunk.data() + whole, read - whole);
      copies += platform::Trim(last);
      ends.push_back(copies.size());
    }
    WriteBlocks(outfile, copies, ends);
    if (bytes_read < kChunk) break;
  }
  platform::FClose(infile);
  platform::FClose(outfile);
}
