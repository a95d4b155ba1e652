#pragma once
#include <string>
#include <string_view>

// Mxregexpconst: every message text of the engine, UTF-8. "%s" and "%d" are
// filled by FormatMessage; the lexer formats its messages a second time with
// the offending token text, which leaves an already filled text unchanged.
namespace mxre {

// Lexer and parser (raised as EMxRegExpCompile).
inline constexpr const char* sNotRecognized = "%s認識できない正規表現です";
inline constexpr const char* sHexDigitIsRequired = "%s16進数が必要です";
inline constexpr const char* sCodePointRangeOver = "%sコードポイントの範囲を超えています";
inline constexpr const char* sLoopOfMatchAheadNotSpecified = "先読みでの繰り返しは指定できません";
inline constexpr const char* sUnmatchedBigPar = "%s [ がマッチしません";
inline constexpr const char* sMissingRightBraceOnEscx = "%s } がありません";
inline constexpr const char* sQuantifierIsTooLarge = "%s繰り返しの数が大きすぎます";
inline constexpr const char* sCantDoMaxLessMin = "%s最大値より最小値のほうが大きいです";
inline constexpr const char* sPosixClassUnkown = "[:%s:] はPOSIXクラスではありません";
inline constexpr const char* sInvalideBigParRange = "文字クラスの範囲指定が違います [%s]";
inline constexpr const char* sGroupNameIsEmpty = "%sグループ名がありません";
inline constexpr const char* sGroupNumberIsEmpty = "%sグループ番号がありません";
inline constexpr const char* sNoEndOfGroup = "%sグループが終了していません";
inline constexpr const char* sUnmatchedSmallPar = "%s ( がマッチしません";
inline constexpr const char* sOptionNotCompleted = "%sオプションの指定が終了していません";
inline constexpr const char* sPropertyUnknown = "{%s} はプロパティではありません";
inline constexpr const char* sInvalidProperty = "%sプロパティが不正です";
inline constexpr const char* sMissingRightBrace = "%s ] がありません";
inline constexpr const char* sLoopOfLengthZeroCannotSpecified = "%s長さゼロの繰り返しはできません";
inline constexpr const char* sRegExpNotCompleted = "%s正規表現が正しく終了していません";
inline constexpr const char* sInvalidCharactorClass = "%s不正な文字クラスです";
inline constexpr const char* sCannotCallMultipleDefineGroupName = "多重定義されたグループ名<%s>の部分式は呼び出せません";
inline constexpr const char* sInvalidGroupNumber = "グループ番号<%d>はこの位置からは参照できません";
inline constexpr const char* sInvalidGroupName = "グループ名<%s>の書式が間違っています";
inline constexpr const char* sInvalidCharInGroupName = "グループ名の中に不正な文字があります";
inline constexpr const char* sNeverEndingRecursion = "%s終了しないかもしない再帰があります";
inline constexpr const char* sBehindMatchNotVariableLength = "%s戻り読み内で可変長文字列は使えません";
inline constexpr const char* sInvalideCondition = "%s条件式が不正です";
inline constexpr const char* sContainsTooManyBranches = "条件構文の分岐が多すぎます";
inline constexpr const char* sNotTerminated = "%s正規表現が終了していません";
inline constexpr const char* sInvalidEscapeCharacterSyntax = "%sエスケープ文字の書式が間違っています";
inline constexpr const char* sPosixClassSupportedOnlyClass = "%sPOSIX文字クラスが使えるのは文字クラスの中だけです";
inline constexpr const char* sRangeOverCalloutNumber = "%sコールアウト番号は 0 から 255 までです";
inline constexpr const char* sNothingToRepeat = "%s繰り返す対象がありません";
inline constexpr const char* sConditionNotRecognized = "%s条件式が認識できません";
inline constexpr const char* sUnterminatedVerbPattern = "%sバックトラック制御記号が正しく終了していません";
inline constexpr const char* sUseNamedGroup = "%sグループ番号では参照できません。グループ名を使ってください";
inline constexpr const char* sUnmatchedCurlyBracket = "%s { がマッチしません";
inline constexpr const char* sNestingTooDeep = "%s入れ子が深すぎます（上限は %d 段です）";
inline constexpr const char* sKeepInLookAround = "%s先読み・戻り読みの中では \\K は使えません";

// The expression object (raised as EMxRegExpRuntime, or by DecodeEscape).
inline constexpr const char* sExecFuncNotCall = "Execメソッドが実行されていません";
inline constexpr const char* sRangeOverGroupNumber = "グループ番号<%d>は範囲を越えています";
inline constexpr const char* sMissingGroupName = "グループ名<%s>は存在しません";

// Run-time limits of the match engine (EMxRegExpRuntime).
inline constexpr const char* sRecursionLoop = "終了しない再帰を検出しました";

// Internal consistency failures; never seen for valid input.
inline constexpr const char* sNotFoundOldCode = "BUG: not found OldCode";
inline constexpr const char* sStateListNotInitialized = "bug: StateList not initialized.";
inline constexpr const char* sGroupsNotInitialized = "bug: Groups not initialized.";
inline constexpr const char* sLoopStateNotInitialized = "bug: LoopState not initialized.";
inline constexpr const char* sNoPreMatchMode = "bug?: no PreMatchMode";
inline constexpr const char* sNotDefineGroupIndex = "BUG?: Not Define Group Index";

// The marker placed after the offending character in a quoted pattern.
inline constexpr const char* sErrorMark = " <-- ";

// Limits of one search and failures of the standard library, wrapped as
// EMxRegExpRuntime so that only the engine's own exceptions reach callers.
inline constexpr const char* sMatchLimitExceeded = "後戻りの回数が上限(MatchLimit: %s回)を超えたため照合を中止しました";
inline constexpr const char* sMemoryLimitExceeded =
    "照合に使うメモリが上限(MemoryLimit: %sバイト)を超えたため照合を中止しました";
inline constexpr const char* sOutOfMemory = "メモリが足りないため処理できません(%s)";

// Fills the first "%s" of format with argument; a format without "%s" is
// returned unchanged (so a message may safely be formatted twice).
std::string FormatMessage(std::string_view format, std::string_view argument);
// Fills the first "%d" of format with the decimal number.
std::string FormatMessage(std::string_view format, int number);
// Fills the first two "%s" of format in order ("%s; %s" joins message and pattern).
std::string FormatMessage(std::string_view format, std::string_view first, std::string_view second);

}  // namespace mxre
