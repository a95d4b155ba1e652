/*
 * Turns a run's position into the progress bar's value and the counts of requests still to make,
 * then into a time estimate and the status-line texts. RequestsLeft and BusiestHostRequestsLeft
 * share FacilitiesLeft and ResultPagesLeft, and TimeLeft turns either count into seconds for
 * TimeLeftText.
 */
#include "crawl/run_progress.h"

#include <algorithm>
#include <cmath>

namespace stf {
namespace {

// Rounds up, so 45 facilities at 20 a page need 3 pages; a perPage below 1 counts as 1, and no
// facilities need no page.
long long PagesFor(double facilities, int perPage) {
  if (facilities <= 0) return 0;
  return static_cast<long long>(std::ceil(facilities / std::max(perPage, 1)));
}

}  // namespace

int ProgressValue(int targetNumber, int done, int total) {
  const int before = std::max(targetNumber - 1, 0) * ProgressStepsPerTarget;
  if (total < 1) return before;
  // Example: target 3 with 250 of 1000 done gives 2 * 1000 + 250 = 2250. Clamping keeps an
  // overshoot within the target's share, and the product is taken in long long before dividing.
  const long long within = static_cast<long long>(std::clamp(done, 0, total)) * ProgressStepsPerTarget / total;
  return before + static_cast<int>(within);
}

namespace {

double FacilitiesLeft(const TWorkLeft& work) {
  // A negative facilitiesLeft counts as 0; later targets are estimated at the mean, so the total
  // can be fractional.
  return std::max(work.facilitiesLeft, 0) + work.targetsAfter * work.facilitiesPerTarget;
}

long long ResultPagesLeft(const TWorkLeft& work) {
  return PagesFor(work.facilitiesUnlisted, work.facilitiesPerPage) +
         work.targetsAfter * PagesFor(work.facilitiesPerTarget, work.facilitiesPerPage);
}

}  // namespace

long long RequestsLeft(const TWorkLeft& work) {
  return std::llround(FacilitiesLeft(work) * RequestsPerFacility) + ResultPagesLeft(work);
}

long long BusiestHostRequestsLeft(const TWorkLeft& work) {
  return std::llround(FacilitiesLeft(work)) + ResultPagesLeft(work);
}

std::chrono::seconds TimeLeft(long long requestsLeft, std::chrono::milliseconds pause,
                              std::chrono::milliseconds meanRequest) {
  return std::chrono::duration_cast<std::chrono::seconds>((pause + meanRequest) * std::max(requestsLeft, 0LL));
}

// Minutes are as fine as an estimate of this kind deserves; under a minute
// it says so instead of counting seconds down.
std::string TimeLeftText(long long secondsLeft) {
  if (secondsLeft < 0) return {};
  if (secondsLeft < 60) return "（残り 1 分未満）";
  // Rounds to the nearest minute: 89 seconds gives 1 minute, 90 gives 2.
  const long long minutes = (secondsLeft + 30) / 60;
  if (minutes < 60) return "（残り約 " + std::to_string(minutes) + " 分）";
  return "（残り約 " + std::to_string(minutes / 60) + " 時間 " + std::to_string(minutes % 60) + " 分）";
}

}  // namespace stf

namespace stf {

std::string SiteWaitText(long long seconds) {
  if (seconds <= 0) return {};
  return "（サイトが混雑しているため " + std::to_string(seconds) + " 秒待っています）";
}

}  // namespace stf
