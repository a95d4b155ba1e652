/*
 * Checks that ProgramFolder does not follow the working directory: the call runs with the temp
 * folder as current directory, which is then restored, and the result must end in '/' and contain
 * text_tests.
 */
#include "file_layout/program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace stf {
namespace {

TEST(ProgramFolder, IsTheExecutablesFolderNotTheCurrentDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  const std::string folder = ProgramFolder();
  std::filesystem::current_path(before);

  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "text_tests"));
}

}  // namespace
}  // namespace stf
