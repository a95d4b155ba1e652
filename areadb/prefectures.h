#pragma once
// The 47 prefectures in the order of the national prefecture codes. A
// prefecture's position + 1 is its AreaID in the area database, and its index
// in the window's prefecture box (whose item 0 is "（指定なし）").
#include <array>
#include <string_view>

namespace stf {

inline constexpr int PrefectureCount = 47;

extern const std::array<std::string_view, PrefectureCount> PrefectureNames;

// AreaID (1 to 47) of the prefecture with this exact name, 0 when none has it.
int PrefectureIdOf(std::string_view name);

}  // namespace stf
