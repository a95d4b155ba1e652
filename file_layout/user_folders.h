#pragma once
// The per-user folders of the desktop's base-directory rules (XDG), read the
// way the window's QStandardPaths reads them, so that the command line and
// the window of the same user open the same files.
#include <string>

namespace stf {

// $XDG_CONFIG_HOME, or $HOME/.config when it is unset, empty or relative.
std::string UserConfigHome();

// $XDG_DATA_HOME, or $HOME/.local/share when it is unset, empty or relative.
std::string UserDataHome();

}  // namespace stf
