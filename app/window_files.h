#pragma once
// The window's choice of file layout (text/program_files.h), with the user's
// folders as QStandardPaths knows them.
#include <string>

#include "text/program_files.h"

namespace stf {

TProgramFiles WindowProgramFiles(const std::string& programFolder);

}  // namespace stf
