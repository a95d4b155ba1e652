#pragma once
// Every file of the program (db/stf_data.db, db/stf.ini, db/tmp.dat, ...) is
// taken relative to the folder of the running executable, never to the
// current directory.
#include <string>

namespace stf {

// The executable's folder with its trailing "/" kept, e.g. "/opt/stayfetch/".
std::string ProgramFolder();

}  // namespace stf
