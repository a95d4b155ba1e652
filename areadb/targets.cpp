/*
 * Turns a selection into crawl target lines by asking the database for one line per prefecture
 * AreaID or per detail-area name, skipping entries the database has no row for.
 */
#include "areadb/targets.h"

#include <optional>
#include <utility>

namespace stf {

bool BuildPrefectureTargets(TAreaDb& db, const std::vector<int>& areaIds, std::vector<std::string>& targets) {
  // Clearing first keeps a reused vector from carrying lines of an earlier selection.
  targets.clear();
  for (int areaId : areaIds) {
    std::optional<std::string> target;
    if (!db.PrefectureTarget(areaId, target)) return false;
    if (target) targets.push_back(std::move(*target));
  }
  return true;
}

bool BuildDetailTargets(TAreaDb& db, int areaId, const std::vector<std::string>& locNames,
                        std::vector<std::string>& targets) {
  targets.clear();
  for (const std::string& locName : locNames) {
    std::optional<std::string> target;
    if (!db.DetailTarget(areaId, locName, target)) return false;
    if (target) targets.push_back(std::move(*target));
  }
  return true;
}

}  // namespace stf
