#pragma once
// The window's choice of file layout (file_layout/program_files.h), with the user's
// folders as QStandardPaths knows them.
#include <string>

#include "file_layout/program_files.h"

namespace stf {

TProgramFiles WindowProgramFiles(const std::string& programFolder);

}  // namespace stf
