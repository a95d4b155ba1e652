#pragma once
// Where the program keeps its files. Two layouts:
//   portable: the program folder holds a writable db/ (the build tree, or a
//     copy of the program somewhere the user may write): settings
//     db/stf.ini and area database db/stf_data.db beside the executable;
//   per user: an installed program (/usr/bin) cannot write beside itself,
//     so settings go to <config home>/stayfetch/stf.ini and the area
//     database to <data home>/stayfetch/stf_data.db, copied on first start
//     from the read-only seed the installation carries.
// Page files stay with the program folder's rules (crawl/worker.h,
// area_refresh/area_refresh.h).
#include <string>

namespace stf {

struct TProgramFiles {
  std::string programFolder;   // the executable's folder, ends with "/"
  std::string settingsFile;    // stf.ini
  std::string areaDbFile;      // stf_data.db
  std::string seedAreaDbFile;  // the installed area database; empty when portable
  std::string baseFolder;      // relative file names in the settings (CaFile) start here; ends with "/"

  bool operator==(const TProgramFiles&) const = default;
};

// True when `programFolder` holds a db/ folder this process may write into.
bool IsPortableFolder(const std::string& programFolder);

TProgramFiles PortableFiles(const std::string& programFolder);

// `configHome` and `dataHome` are the user's base folders (user_folders.h,
// or QStandardPaths in the window).
TProgramFiles UserFiles(const std::string& programFolder, const std::string& configHome, const std::string& dataHome);

// The portable layout where the program folder allows it, else the per-user one.
TProgramFiles ChooseProgramFiles(const std::string& programFolder, const std::string& configHome,
                                 const std::string& dataHome);

// Per-user layout: makes the settings and database folders, and copies the
// seed area database when the user has none yet. Nothing to do when
// portable. A failure leaves the files missing; whoever opens them reports it.
void PrepareUserFiles(const TProgramFiles& files);

}  // namespace stf
