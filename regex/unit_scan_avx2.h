#pragma once
#include "regex/unit_scan.h"

namespace mxre {

// Whether the processor runs AVX2 and this build has the scans for it.
bool ProcessorHasAvx2();

// The scans of unit_scan.h sixteen units a vector, for processors with
// AVX2; call these only where ProcessorHasAvx2() (the functions choosing
// the scans use the instructions too).
TUnitSetScan::TKernel Avx2SetKernel(const TUnitSet& units);
TUnitPairScan::TKernel Avx2PairKernel(const TUnitSet& first, const TUnitSet& second);

}  // namespace mxre
