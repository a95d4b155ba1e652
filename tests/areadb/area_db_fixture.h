/*
 * Gives each test a TAreaDb on a new file in the system temp folder, built by running
 * db/schema.sql and then db/seed.sql from the source tree. The folder name joins the run's random
 * seed and the test name. The folder is removed before and after each test, so leftovers from an
 * earlier run cannot affect it.
 */
#pragma once
// A fresh area database in a temporary folder, made from the project's own
// schema and seed scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "areadb/area_db.h"

namespace stf {

// Reads the whole file in binary; a file that can't be opened gives an empty string.
inline std::string ReadSourceFile(const std::string& relativePath) {
  std::ifstream in(std::string(STF_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class AreaDbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("stf_areadb_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    db_ = std::make_unique<TAreaDb>((folder_ / "stf_data.db").string());
    ASSERT_TRUE(db_->ExecuteScript(ReadSourceFile("db/schema.sql"))) << db_->LastError();
    ASSERT_TRUE(db_->ExecuteScript(ReadSourceFile("db/seed.sql"))) << db_->LastError();
  }
  void TearDown() override {
    // The database is released before its folder is deleted.
    db_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;
  std::unique_ptr<TAreaDb> db_;
};

}  // namespace stf
