// Step 8: the rows of the map file, printed with the screen off into the
// console's alternate file "temp.txt": a header and one line per journal.
#include "tarnwick.h"

namespace {

std::string NumberText(const platform::FieldValue& field) {
  return platform::LTrim(platform::StrNatural(field.number, field.width, field.decimals));
}

// A label or title inside double quotes; a quote in it is doubled so that
// the map viewer reads every line as seven fields.
std::string QuotedText(const platform::FieldValue& field) {
  std::string text = platform::Trim(field.text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace

void WriteOverlayLines(Run& run) {
  platform::SetPlace("TARNWICK: overlay lines");
  platform::Console& console = run.console;
  platform::WorkArea& overlay = run.areas.Select(work::kOverlayArea);
  console.SetScreenOutput(false);
  overlay.GoTop();
  console.alternate().SetFile(work::kOverlayLinesFile);
  console.alternate().SetCopying(true);
  console.QOut("id,label,description,x,y,normalized weight,cluster");
  while (!overlay.Eof()) {
    std::string line = NumberText(overlay.Get(work::kIdField));
    line += ',';
    line += QuotedText(overlay.Get(work::kLabelField));
    line += ',';
    line += QuotedText(overlay.Get(work::kTitleOnMapField));
    line += ',';
    line += NumberText(overlay.Get(work::kXField));
    line += ',';
    line += NumberText(overlay.Get(work::kYField));
    line += ',';
    line += NumberText(overlay.Get(work::kWeightField));
    line += ',';
    line += NumberText(overlay.Get(work::kClusterField));
    console.QOut(line);
    overlay.Skip();
  }
  console.alternate().SetFile("");
  console.alternate().SetCopying(false);
}
