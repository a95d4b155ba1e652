#pragma once
// The output file: code page 932 bytes, CR LF, thirty quoted columns with
// the fixed header. Every value is enclosed in double quotes and a double
// quote inside a value is doubled, so every CSV reader sees thirty columns.
#include <cstdio>
#include <string>

#include "crawl/facility_record.h"

namespace stf {

// One CSV line (UTF-8, without its line end) of thirty quoted values.
std::string FormatCsvRow(const FacilityRecord& record);
// The header line (UTF-8, without its line end).
std::string CsvHeaderLine();

class TCsvWriter {
 public:
  TCsvWriter() = default;
  ~TCsvWriter();
  TCsvWriter(const TCsvWriter&) = delete;
  TCsvWriter& operator=(const TCsvWriter&) = delete;

  // Creates `fileName` (replacing any file of that name) and writes the
  // header. False when the file cannot be created.
  bool Open(const std::string& fileName);
  // Writes one row through to the file, so a process that is killed later
  // still leaves every finished row on disk.
  void WriteCsvRow(const FacilityRecord& record);
  void Close();

 private:
  void WriteLine(const std::string& utf8Line);

  std::FILE* file_ = nullptr;
};

}  // namespace stf
