#pragma once
#include <functional>
#include <vector>

struct TRunTime {
  int Matches = 0;
  double Seconds = 0;  // per run
};

// Times several runs of the same work side by side, in processor time of
// this process: on a machine shared with other work, the time spent waiting
// for a processor does not count. A calibration pass runs each in turn for a
// few milliseconds (at least once) and sets its batch size; rounds of one
// batch per run follow, again in turn, so that what other processes do to
// the caches falls on all of them alike. Each run's time is its fastest
// sample, the calibration pass included. Rounds stop after a few or once the
// whole measurement has taken about a second, so a run that alone takes
// longer than that is run once.
std::vector<TRunTime> TimeSideBySide(const std::vector<std::function<int()>>& runs);
