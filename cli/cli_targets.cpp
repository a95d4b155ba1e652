/*
 * Resolves each target argument into a "display name,site path" line. A Line argument is used as
 * given, while a prefecture or detail-area argument is looked up by name in the area database,
 * which is opened on the first such target and kept for the rest. At the first failing target,
 * errorText is set and the function returns, and `resolved` may already hold the earlier lines.
 * Once every line is accepted, the lines must be all detail areas or none, and prefectureMode
 * records which.
 */
#include "cli/cli_targets.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "areadb/area_db.h"
#include "areadb/prefectures.h"
#include "cli/cli_areas.h"
#include "text/page_text.h"
#include "text/strings.h"

namespace stf::cli {
namespace {

// A detail area's site path names its page ("key/name.html").
bool IsDetailPath(const std::string& sitePath) { return UpperCaseLatin(sitePath).find(".HTML") != std::string::npos; }

}  // namespace

TResolveError ResolveTargets(const std::vector<TTargetArgument>& targets, const std::string& dbFile,
                             TResolvedTargets& resolved, std::string& errorText) {
  std::unique_ptr<TAreaDb> db;
  // Counts the lines whose path names a page, for the all-or-none check after the loop.
  int detailCount = 0;
  for (const TTargetArgument& target : targets) {
    std::string prefectureName;
    std::optional<std::string> line;
    if (target.kind == TTargetArgument::TKind::Line) {
      line = target.text;
    } else {
      // PrefectureIdOf gives 0 for a name it does not know, which is reported with a hint built
      // from the prefecture list.
      const int areaId = PrefectureIdOf(target.text);
      if (areaId == 0) {
        errorText = "都道府県名が正しくありません: " + target.text + "。" +
                    UnknownNameHint(target.text, PrefectureNameList(), "stayfetch-cli --list-areas");
        return TResolveError::BadUsage;
      }
      if (!db) {
        // Checked before construction, so a missing file is reported by name instead of as a
        // failed read.
        if (!std::filesystem::exists(dbFile)) {
          errorText = "エリアデータベース " + dbFile + " が見つかりません。";
          return TResolveError::Database;
        }
        db = std::make_unique<TAreaDb>(dbFile);
      }
      // A false return means the database could not be read, while an unknown name leaves `line`
      // empty; the two cases are reported apart.
      const bool read = target.kind == TTargetArgument::TKind::Prefecture
                            ? db->PrefectureTarget(areaId, line)
                            : db->DetailTarget(areaId, target.detailName, line);
      if (!read) {
        errorText = "エリアデータベースを読み込めませんでした: " + db->LastError();
        return TResolveError::Database;
      }
      // An unknown detail name gets a hint built from the detail names that prefecture does have.
      if (!line && target.kind == TTargetArgument::TKind::DetailArea) {
        std::vector<std::string> known;
        db->DetailNames(areaId, known);
        errorText = target.text + " に詳細エリア " + target.detailName + " はありません。" +
                    UnknownNameHint(target.detailName, known, "stayfetch-cli --list-areas " + target.text);
        return TResolveError::BadUsage;
      }
      if (!line) {
        errorText = "エリアデータベースに見つかりません: " + target.text;
        return TResolveError::BadUsage;
      }
      // Only detail-area lines carry their prefecture name; given lines and prefecture lines push
      // an empty name, so both vectors stay the same length.
      if (target.kind == TTargetArgument::TKind::DetailArea) prefectureName = target.text;
    }
    std::vector<std::string> parts;
    SplitText(*line, ",", parts);
    if (parts.size() < 2) {
      errorText = "対象 \"" + *line + "\" にサイトのパスがありません (\"表示名,パス\" の形で指定してください)。";
      return TResolveError::BadUsage;
    }
    // The second comma part is the path, for example "key/name.html". It is upper-cased, so
    // ".Html" counts too.
    if (IsDetailPath(parts[1])) ++detailCount;
    resolved.lines.push_back(*line);
    resolved.prefectureNames.push_back(prefectureName);
  }
  // For example, three lines with one detail path fail, while zero or three detail paths pass. No
  // targets at all gives prefecture mode.
  if (detailCount != 0 && detailCount != static_cast<int>(resolved.lines.size())) {
    errorText = "都道府県単位の対象と詳細エリアの対象は同時に指定できません。";
    return TResolveError::BadUsage;
  }
  resolved.prefectureMode = detailCount == 0;
  return TResolveError::None;
}

}  // namespace stf::cli
