// Step 10: the Rao-Stirling diversity of the set on the map,
// d = 2 * sum over pairs i < j (in table order) of s_i * s_j * delta_ij,
// with the shares s of the matched journals' counts and their map distances
// delta divided by the diagonal of the map's fixed extent.
#include <cmath>
#include <vector>

#include "tarnwick.h"

namespace {

struct MatchedJournal {
  double count, x, y;  // `npubl`, `x`, `y`
};

}  // namespace

void ComputeDiversity(Run& run) {
  platform::SetPlace("TARNWICK: diversity");
  platform::WorkArea& overlay = run.areas.Select(work::kOverlayArea);
  overlay.Use(work::kOverlayTable);

  // One walk collects the sum of the counts and the journals that take part,
  // in physical order; the pairs are then summed in that order, term by term
  // as a walk of the table for every journal would add them.
  double total_count = 0;  // `spubl`
  std::vector<MatchedJournal> matched;
  for (overlay.GoTop(); !overlay.Eof(); overlay.Skip()) {
    double count = overlay.Get(work::kCountOnMapField).number;
    total_count += count;
    if (count != 0) {
      matched.push_back({count, overlay.Get(work::kXField).number, overlay.Get(work::kYField).number});
    }
  }

  const double xspan = 2.6433;
  const double yspan = 2.7637;
  const double diagonal = std::sqrt(std::pow(xspan, 2) + std::pow(yspan, 2));
  // The shares once per journal, each row's terms apart from the sum, and
  // the sum term by term in the same order: the same value to the bit.
  std::vector<double> share(matched.size());
  for (size_t i = 0; i < matched.size(); ++i) share[i] = matched[i].count / total_count;
  std::vector<double> term(matched.size());
  double sum = 0;
  for (size_t i = 0; i < matched.size(); ++i) {
    const MatchedJournal& first = matched[i];
    for (size_t j = i + 1; j < matched.size(); ++j) {
      double dx = std::fabs(first.x - matched[j].x);
      double dy = std::fabs(first.y - matched[j].y);
      double distance = std::sqrt(std::pow(dx, 2) + std::pow(dy, 2)) / diagonal;  // `veuclid`
      term[j] = (share[i] * share[j]) * distance;
    }
    for (size_t j = i + 1; j < matched.size(); ++j) sum = sum + term[j];
  }
  run.diversity = 2 * sum;
}
