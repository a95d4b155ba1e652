#pragma once
// The names --pref and --area take: listing them, and the known names
// closest to one that was mistyped.
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_targets.h"

namespace stf::cli {

// The known names closest to `name`: those that contain it or are contained
// in it, else those fewest edits away; at most three, best first, and none
// when nothing is near.
std::vector<std::string> ClosestNames(const std::string& name, const std::vector<std::string>& known);

// "近い名前: A、B。" when known names are near the mistyped `name`, then
// how to list the known names with `listCommand`.
std::string UnknownNameHint(const std::string& name, const std::vector<std::string>& known,
                            const std::string& listCommand);

// The 47 prefecture names in code order.
std::vector<std::string> PrefectureNameList();

// Writes to `out`, one a line, the prefectures (`prefecture` empty) or the
// detail areas of `prefecture` from the area database `dbFile`, exactly as
// --pref and --area take them.
TResolveError ListAreas(const std::string& prefecture, const std::string& dbFile, std::ostream& out,
                        std::string& errorText);

}  // namespace stf::cli
