#include <gtest/gtest.h>

#include <cmath>

#include "program_support.h"
#include "test_support.h"

namespace {

using testing_support::HeadlessRun;
using testing_support::MapJournal;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteBaseMap;

// Writes `overlay.dbf` with the given journals (their npubl as counts) and
// computes the diversity.
double Diversity(const std::vector<MapJournal>& journals) {
  WriteBaseMap("overlay", journals);
  HeadlessRun h;
  ComputeDiversity(*h.run);
  return h.run->diversity;
}

TEST(Diversity, WorkedExamples) {
  const double diagonal = std::sqrt(2.6433 * 2.6433 + 2.7637 * 2.7637);
  struct Case {
    const char* about;
    std::vector<MapJournal> journals;
    double d;
  };
  const Case cases[] = {
      {"no journal matched", {{1, "a", "", 0, 0, 0}, {2, "b", "", 1, 1, 0}}, 0},
      {"one journal", {{1, "a", "", 0, 0, 4}}, 0},
      {"same point", {{1, "a", "", 0.5, 0.5, 1}, {2, "b", "", 0.5, 0.5, 1}}, 0},
      {"corners of the extent", {{1, "a", "", -1.3593, -1.65, 2}, {2, "b", "", 1.284, 1.1137, 2}}, 0.5},
      {"counts 1 and 3", {{1, "a", "", 0, 0, 1}, {2, "z", "", 0, 0, 0}, {3, "b", "", 2.6433, 2.7637, 3}}, 0.375},
      {"three equal",
       {{1, "a", "", 0, 0, 1}, {2, "b", "", 2.6433, 0, 1}, {3, "c", "", 0, 2.7637, 1}},
       (2.0 / 9) * (2.6433 / diagonal + 2.7637 / diagonal + 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    ScratchDir dir;
    EXPECT_NEAR(Diversity(c.journals), c.d, 1e-12);
  }
}

// Three journals of one document each on (0, 0), (0.1, 0) and (0, 0.3):
// every share is 1/3, the distances are 0.1, 0.3 and sqrt(0.1), so
// d = 2/9 * (0.1 + 0.3 + sqrt(0.1)) / D = 0.0416188067581662 (D the
// diagonal, 3.8242...). The last bit depends on the order of the additions:
// the pairs in table order, AB + AC + BC, give 0.04161880675816619; a walk
// from the end of the table, BC + AC + AB, gives 0.041618806758166184.
TEST(Diversity, SumsPairsInTableOrder) {
  ScratchDir dir;
  EXPECT_EQ(Diversity({{1, "a", "", 0, 0, 1}, {2, "b", "", 0.1, 0, 1}, {3, "c", "", 0, 0.3, 1}}),
            0.04161880675816619);
}

TEST(Result, RaoFileAndScreen) {
  struct Case {
    double d;
    const char* text;
  };
  const Case cases[] = {{0, "0.0000"}, {0.123456, "0.1235"}, {0.99995, "1.0000"},
                        {12.5, "12.5000"}, {1000, "********"}, {0.00005, "0.0001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    ScratchDir dir;
    testing_support::WriteFile("Rao.txt", std::string(100, 'r'));
    HeadlessRun h;
    h.run->diversity = c.d;
    h.keys->PushKeys({"x"});
    h.console->Clear();
    ShowResult(*h.run);
    std::string line = std::string(" Rao-Stirling diversity is: ") + c.text;
    EXPECT_EQ(ReadFile("Rao.txt"), "\n" + line + "\n");
    const platform::Screen& s = h.console->screen();
    EXPECT_EQ(platform::Trim(s.Row(16)), line);
    EXPECT_EQ(platform::Trim(s.Row(4)).substr(0, 36), "   VOsViewer is freely available at ");
    EXPECT_EQ(platform::Trim(s.Row(6)), "   The basemap (for all journals) can be downloaded at");
    EXPECT_NE(s.Row(7).find("/tarnwick/citing_all.txt ."), std::string::npos);
    EXPECT_EQ(platform::Trim(s.Row(18)), " (This is also written to the file 'Rao.txt'.)");
    EXPECT_EQ(s.Row(20).substr(0, 21), " Press any key ... > ");
    EXPECT_EQ(h.console->row(), 20);
    EXPECT_EQ(h.console->col(), 21);
    EXPECT_EQ(h.keys->pending_keys(), 0u);
  }
}

}  // namespace
