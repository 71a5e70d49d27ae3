// Step 10: the Rao-Stirling diversity of the set on the map,
// d = 2 * sum over pairs i < j (in table order) of s_i * s_j * delta_ij,
// with the shares s of the matched journals' counts and their map distances
// delta divided by the diagonal of the map's fixed extent.
#include <cmath>
#include <vector>

#include "tarnwick.h"

namespace {

struct MatchedJournal {
  double npubl, x, y;
};

}  // namespace

void ComputeDiversity(Run& run) {
  platform::SetPlace("TARNWICK: diversity");
  platform::WorkArea& overlay = run.areas.Select(3);
  overlay.Use("overlay");

  // One walk collects the sum of the counts and the journals that take part,
  // in physical order; the pairs are then summed in that order, term by term
  // as a walk of the table for every journal would add them.
  double spubl = 0;
  std::vector<MatchedJournal> matched;
  for (overlay.GoTop(); !overlay.Eof(); overlay.Skip()) {
    double npubl = overlay.Get("npubl").number;
    spubl += npubl;
    if (npubl != 0) matched.push_back({npubl, overlay.Get("x").number, overlay.Get("y").number});
  }

  const double xspan = 2.6433;
  const double yspan = 2.7637;
  const double diagonal = std::sqrt(std::pow(xspan, 2) + std::pow(yspan, 2));
  // The shares once per journal, each row's terms apart from the sum, and
  // the sum term by term in the same order: the same value to the bit.
  std::vector<double> share(matched.size());
  for (size_t i = 0; i < matched.size(); ++i) share[i] = matched[i].npubl / spubl;
  std::vector<double> term(matched.size());
  double d = 0;
  for (size_t i = 0; i < matched.size(); ++i) {
    const MatchedJournal& first = matched[i];
    for (size_t j = i + 1; j < matched.size(); ++j) {
      double dx = std::fabs(first.x - matched[j].x);
      double dy = std::fabs(first.y - matched[j].y);
      double veuclid = std::sqrt(std::pow(dx, 2) + std::pow(dy, 2)) / diagonal;
      term[j] = (share[i] * share[j]) * veuclid;
    }
    for (size_t j = i + 1; j < matched.size(); ++j) d = d + term[j];
  }
  run.d = 2 * d;
}
