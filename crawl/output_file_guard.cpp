#include "crawl/output_file_guard.h"

#include <filesystem>
#include <system_error>

#include "crawl/run_journal.h"

namespace stf {
namespace {

// Links and "." or ".." are resolved as far as the path exists, so a link to
// the settings file, or the settings file named from another folder, is
// found as well as the file under its own name.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  const auto left = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const auto right = std::filesystem::weakly_canonical(b, error);
  return !error && left == right;
}

}  // namespace

std::string OutputFileClash(const std::string& outputFile, const std::vector<TProgramFile>& programFiles) {
  for (const TProgramFile& file : programFiles) {
    if (!file.fileName.empty() && SameFile(outputFile, file.fileName)) {
      return "出力ファイル " + outputFile + " は" + file.description + "と同じファイルです。別のファイルを指定してください。";
    }
  }
  const std::string journalSuffix = JournalFileName("");
  if (outputFile.size() > journalSuffix.size() && outputFile.ends_with(journalSuffix)) {
    return "出力ファイル " + outputFile + " は取得の記録ファイルです。別のファイルを指定してください。";
  }
  return {};
}

}  // namespace stf
