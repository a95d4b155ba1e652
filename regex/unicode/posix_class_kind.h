#pragma once
#include <cstdint>

namespace mxre {

// The POSIX bracket names a class may contain ([:alpha:] ...) and the "Is"
// forms of \p{...} that map onto them.
enum TREPosixClassKind : uint8_t {
  pckNone,
  pckAlnum,
  pckAlpha,
  pckAscii,
  pckBlank,
  pckCntrl,
  pckDigit,
  pckGraph,
  pckLower,
  pckPrint,
  pckUpper,
  pckPunct,
  pckSpace,
  pckSpacePerl,
  pckXdigit,
  pckWord,
  pckAny,
  pckAssigned,
};

}  // namespace mxre
