#pragma once

namespace mxre {

// Run-time limits of the match engine (EMxRegExpRuntime).
inline constexpr const char* sNestTooDeep = "正規表現の入れ子が深すぎるため照合できません";
inline constexpr const char* sRecursionLoop = "終了しない再帰を検出しました";
inline constexpr const char* sRecursionTooDeep = "再帰呼び出しが深すぎるため照合できません";

}  // namespace mxre
