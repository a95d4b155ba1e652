#pragma once
// stayfetch-cli --refresh-areas: rebuilds the detail-area table of the area
// database from the site's prefecture map pages, as the window's hidden
// button does, so a maintainer needs no window for it. Progress ("n/47 取得")
// and notices go to standard error.
#include <string>

#include "cli/cli_options.h"
#include "file_layout/program_files.h"

namespace stf::cli {

enum class TRefreshExit {
  Completed,        // the table holds the new rows
  SiteUnreachable,  // a map page could not be downloaded; table unchanged
  LayoutChanged,    // the map pages yielded too few detail areas; table unchanged
  SetupFailed,      // settings, database or page file; table unchanged
};

TRefreshExit RefreshAreas(const TCliOptions& options, const TProgramFiles& files);

}  // namespace stf::cli
