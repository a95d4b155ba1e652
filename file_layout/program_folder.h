#pragma once
// The program's files (db/stf_data.db, db/stf.ini) are
// taken relative to the folder of the running executable, never to the
// current directory; program_files.h says when the per-user folders take
// the place of db/.
#include <string>

namespace stf {

// The executable's folder with its trailing "/" kept, e.g. "/opt/stayfetch/".
std::string ProgramFolder();

}  // namespace stf
