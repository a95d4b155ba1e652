#pragma once
// Turns a selection into the search targets the worker crawls: one text line
// each, display name, ",", site path part.
#include <string>
#include <vector>

#include "areadb/area_db.h"

namespace stf {

// One "AreaName,AreaAlpha" line per AreaID in `areaIds`, in the given order.
// An AreaID without a row adds nothing. False on a database error, with the
// lines built so far left in `targets`.
bool BuildPrefectureTargets(TAreaDb& db, const std::vector<int>& areaIds, std::vector<std::string>& targets);

// One "LocName,AreaAlpha/LocAddr" line per name in `locNames` (detail areas of
// prefecture `areaId`), in the given order. A name without a row adds nothing.
bool BuildDetailTargets(TAreaDb& db, int areaId, const std::vector<std::string>& locNames,
                        std::vector<std::string>& targets);

}  // namespace stf
