/*
 * Creates a private folder and the page-file name inside it in the constructor, and deletes the
 * folder with its contents in the destructor. When creation fails it records a problem text
 * instead and leaves both names empty.
 */
#include "crawl/private_page_file.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <system_error>
#include <vector>

namespace stf {

TPrivatePageFile::TPrivatePageFile() {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) {
    const char* named = std::getenv("TMPDIR");
    // TMPDIR is read only to name the folder in the problem text.
    problem_ = std::string(named ? named : "/tmp") + " (" + error.message() + ")";
    return;
  }
  const std::string pattern = (temp / "stayfetch-XXXXXX").string();
  std::vector<char> folder(pattern.begin(), pattern.end());
  folder.push_back('\0');
  if (!mkdtemp(folder.data())) {
    problem_ = temp.string() + " (" + std::strerror(errno) + ")";
    return;
  }
  folder_ = folder.data();
  name_ = folder_ + "/page.dat";
}

TPrivatePageFile::~TPrivatePageFile() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace stf
