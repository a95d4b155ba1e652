#pragma once
// Where a run stands: the position of the progress bar within the whole run
// and the time left, estimated from the requests still to make.
#include <chrono>
#include <string>

namespace stf {

// Each target is this many steps of the bar, shared out among its facilities.
constexpr int ProgressStepsPerTarget = 1000;
// A facility costs its page and its infection-measures script.
constexpr int RequestsPerFacility = 2;

// The bar's value when `done` of the `total` facilities of target
// `targetNumber` (1-based) have been begun: the targets before it are full,
// the current one is filled in proportion.
int ProgressValue(int targetNumber, int done, int total);

// What is left of a run while a facility of the current target is begun.
struct TWorkLeft {
  int facilitiesLeft = 0;        // of the current target, counting the one just begun
  int facilitiesUnlisted = 0;    // of the current target, on result pages not fetched yet
  int facilitiesPerPage = 1;     // entries on a result page
  int targetsAfter = 0;          // targets not begun yet
  double facilitiesPerTarget = 0;  // the mean total of the targets begun so far
};

// The requests still to make: facility pages and scripts, and result pages.
long long RequestsLeft(const TWorkLeft& work);

// The requests still to make to the busiest host when the search host and
// the static host are paced each on its own (per-host pacing): the search
// host's result pages and facility pages; the scripts go to the other host
// meanwhile.
long long BusiestHostRequestsLeft(const TWorkLeft& work);

// Each request costs its measured mean duration plus the pause after it.
std::chrono::seconds TimeLeft(long long requestsLeft, std::chrono::milliseconds pause,
                              std::chrono::milliseconds meanRequest);

// The suffix of the status line, e.g. "（残り約 12 分）"; empty for a
// negative value, which stands for "not known yet".
std::string TimeLeftText(long long secondsLeft);

// The part of the status line that tells of a wait the site asked for (an
// answer of 429 or 503), e.g. "（サイトが混雑しているため 30 秒待っています）";
// empty for 0.
std::string SiteWaitText(long long seconds);

}  // namespace stf
