#include "cli/cli_refresh.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "areadb/area_db.h"
#include "areadb/area_refresh.h"
#include "crawl/private_page_file.h"
#include "crawl/site_config.h"

namespace stf::cli {

TRefreshExit RefreshAreas(const TCliOptions& options, const TProgramFiles& files) {
  const std::string dbFile = options.dbFile.empty() ? files.areaDbFile : options.dbFile;
  // The database is never created here: a missing file is a wrong path.
  if (!std::filesystem::is_regular_file(dbFile)) {
    std::cerr << "stayfetch-cli: エリアデータベース " << dbFile << " が見つかりません。\n";
    return TRefreshExit::SetupFailed;
  }
  const std::string iniFile = options.iniFile.empty() ? files.settingsFile : options.iniFile;
  TSiteConfig site;
  std::string errorText;
  if (!ReadSiteConfig(iniFile, files.baseFolder, site, errorText)) {
    std::cerr << "stayfetch-cli: " << errorText << "\n";
    return TRefreshExit::SetupFailed;
  }

  const bool interactive = isatty(STDERR_FILENO);
  TAreaDb areaDb(dbFile);
  const TPrivatePageFile privatePageFile;
  TAreaRefreshEnv env;
  env.mainHost = site.mainHost;
  env.pageFileName = options.pageFile.empty() ? privatePageFile.Name() : options.pageFile;
  env.download = SiteDownload(site);
  env.progress = [interactive](int done) {
    std::cerr << (interactive ? "\r\x1b[K" : "") << RefreshStatusText(done) << (interactive ? "" : "\n") << std::flush;
  };
  env.subMapSelfLink = [interactive] { std::cerr << (interactive ? "\n" : "") << SubMapSelfLinkText << "\n"; };

  TAreaRefresh refresh(areaDb, std::move(env));
  const bool completed = refresh.Run();
  if (interactive) std::cerr << "\n";
  if (completed) {
    std::cerr << RefreshCompletedText << " (" << refresh.Areas().size() << " 件)\n";
    return TRefreshExit::Completed;
  }
  std::cerr << "stayfetch-cli: " << refresh.ErrorText() << "\n";
  switch (refresh.Failure()) {
    case TAreaRefreshFailure::Site:
      return TRefreshExit::SiteUnreachable;
    case TAreaRefreshFailure::Layout:
      return TRefreshExit::LayoutChanged;
    default:
      return TRefreshExit::SetupFailed;
  }
}

}  // namespace stf::cli
