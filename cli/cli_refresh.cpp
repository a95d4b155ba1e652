/*
 * Carries out --refresh-areas. Database and settings paths come from the options or the program's
 * file layout, and both must be usable before anything runs. TAreaRefresh then runs with callbacks
 * that report progress and notes on standard error. Its outcome picks the exit: completed, site
 * unreachable or layout changed, with every other failure reported as a setup problem.
 */
#include "cli/cli_refresh.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "areadb/area_db.h"
#include "area_refresh/area_refresh.h"
#include "crawl/private_page_file.h"
#include "crawl/site_config.h"
#include "cli/terminal_line.h"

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

  // On a terminal, each progress update rewrites one line (a carriage return, then ESC [K to clear
  // it). Otherwise, as when standard error goes to a file, every update gets its own line.
  const bool interactive = isatty(STDERR_FILENO);
  TAreaDb areaDb(dbFile);
  // Kept in scope until the refresh has run, because its name is handed to the refresh when no
  // --page-file is given.
  const TPrivatePageFile privatePageFile;
  TAreaRefreshEnv env;
  env.mainHost = site.mainHost;
  env.pageFileName = options.pageFile.empty() ? privatePageFile.Name() : options.pageFile;
  env.download = SiteDownload(site);
  const bool quiet = options.quiet;
  env.progress = [interactive, quiet](int done) {
    if (quiet) return;
    const std::string line = "詳細エリアを読み込み中: " + RefreshStatusText(done);
    if (interactive) {
      std::cerr << "\r\x1b[K" << FitToTerminal(line, STDERR_FILENO) << std::flush;
    } else {
      std::cerr << line << "\n" << std::flush;
    }
  };
  // On a terminal the note starts on a new line, so it does not land on the progress line.
  env.subMapSelfLink = [interactive, quiet] {
    if (quiet) return;
    std::cerr << (interactive ? "\n" : "")
              << "注意: 詳細地図のページに、さらに別の詳細地図へのリンクがありました。そのリンク先は読み込んでいません。\n";
  };

  TAreaRefresh refresh(areaDb, std::move(env));
  const bool completed = refresh.Run();
  // Ends the progress line before the result is printed.
  if (interactive && !quiet) std::cerr << "\n";
  if (completed) {
    std::cerr << "詳細エリアを作り直しました: " << refresh.Areas().size() << " 件\n";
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
