#pragma once
#include <functional>
#include <memory>
#include <string>

#include "find_all_engines.h"

struct TPeakMemory {
  int Matches = -1;
  // Peak resident memory during the find-all beyond what the process held
  // before it (subject and compiled pattern included there); -1 when the
  // measurement failed.
  long ExtraBytes = -1;
};

// Runs one find-all over subject in a child process and measures how far its
// resident memory rose above the level before the search. The child makes
// the engine itself, and the allocator returns every large block to the
// system at once, so neither memory kept from earlier work in this process
// nor a free list hides what the search allocates.
TPeakMemory MeasurePeakMemory(const std::function<std::unique_ptr<TFindAll>()>& makeEngine,
                              const std::u16string& subject);
