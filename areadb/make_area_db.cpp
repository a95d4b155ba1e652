// Build step: makes the area database file from the schema and seed scripts.
//   stf_mkdb SCHEMA.sql SEED.sql OUTPUT.db
// The file is built under a temporary name and renamed at the end, so an
// interrupted build never leaves a half-filled database behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "areadb/area_db.h"

namespace {

bool ReadFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: stf_mkdb SCHEMA.sql SEED.sql OUTPUT.db\n";
    return 2;
  }
  std::string schema;
  std::string seed;
  if (!ReadFile(argv[1], schema) || !ReadFile(argv[2], seed)) {
    std::cerr << "stf_mkdb: cannot read " << argv[1] << " or " << argv[2] << "\n";
    return 1;
  }
  const std::filesystem::path output = argv[3];
  const std::filesystem::path building = output.string() + ".building";
  std::error_code ignored;
  std::filesystem::create_directories(output.parent_path(), ignored);
  std::filesystem::remove(building, ignored);
  {
    stf::TAreaDb db(building.string());
    if (!db.ExecuteScript(schema) || !db.ExecuteScript(seed)) {
      std::cerr << "stf_mkdb: " << db.LastError() << "\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(building, output, error);
  if (error) {
    std::cerr << "stf_mkdb: " << error.message() << "\n";
    return 1;
  }
  return 0;
}
