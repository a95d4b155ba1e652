/*
 * Resolves /proc/self/exe to find the executable's folder. When the link cannot be read, the
 * current directory is used.
 */
#include "file_layout/program_folder.h"

#include <filesystem>

namespace stf {

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace stf
