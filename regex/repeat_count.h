#pragma once

namespace mxre {

// The largest repeat count a pattern may give; as a maximum it also means
// "no upper bound" ({n,}, *, +).
inline constexpr int UnboundedRepeat = 0x7FFF;

}  // namespace mxre
