#pragma once
#include <cstdint>
#include <functional>

namespace mxre {

class TMxRegExp;

// What a callout handler is told; positions are 1-based subject positions.
struct TCalloutData {
  int32_t Version = 1;
  int32_t CalloutNumber = 0;    // 0..255; 255 for automatic callouts
  int32_t CurrentPosition = 0;  // where the callout is reached
  int32_t StartMatch = 0;       // where the current match attempt began
  int32_t PatternPosition = 0;  // position of the callout in the pattern
  int32_t NextItemLength = 0;   // length of the pattern item that follows
};
using PCalloutData = TCalloutData*;

// Called when matching reaches a callout. IsMatch starts false and
// MatchLength 0; matching goes on only when the handler sets IsMatch, and
// then moves MatchLength units on.
using TCalloutEvent =
    std::function<void(TMxRegExp& ARegExp, PCalloutData AData, bool& IsMatch, int& MatchLength)>;

}  // namespace mxre
