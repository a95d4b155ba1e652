#pragma once
// The changes file: a first column 変更 (追加 / 削除 / 変更), the thirty
// columns of the facility (the new file's values; the old file's for a
// removed one) and a last column 変更した項目 naming the changed columns.
// Written in the encoding the tables hold (UTF-8 behind a byte-order mark,
// or code page 932), CR LF, every value quoted, inner quotes doubled.
#include <string>

#include "crawl/facility_changes.h"
#include "crawl/facility_table.h"

namespace stf {

// The header line (UTF-8, without its line end).
std::string ChangesHeaderLine();

// Writes `changes` between the two tables to `fileName`, replacing any file
// of that name. False with `errorNumber` when the file cannot be created or
// written; a partly written file is removed.
bool WriteChangesFile(const std::string& fileName, const TFacilityTable& oldTable, const TFacilityTable& newTable,
                      const TFacilityChanges& changes, int& errorNumber);

}  // namespace stf
