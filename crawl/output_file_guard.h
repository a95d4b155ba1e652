#pragma once
// The output file of a run must never be one of the program's own files:
// writing the CSV over the settings file or the area database destroys it.
#include <string>
#include <vector>

namespace stf {

struct TProgramFile {
  std::string fileName;
  std::string description;  // "設定ファイル", … for the message
};

// Why `outputFile` may not be written, in words for the user: it is (after
// resolving links) one of `programFiles`, or it is the journal of another
// output file. Empty when it may be written.
std::string OutputFileClash(const std::string& outputFile, const std::vector<TProgramFile>& programFiles);

}  // namespace stf
