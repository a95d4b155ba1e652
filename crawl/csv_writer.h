#pragma once
// The output file: code page 932 bytes (or UTF-8 behind a byte-order mark),
// CR LF, thirty quoted columns with the fixed header. Every value is enclosed in double quotes and a double
// quote inside a value is doubled, so every CSV reader sees thirty columns.
#include <cstdint>
#include <string>

#include "crawl/facility_record.h"
#include "crawl/output_encoding.h"

namespace stf {

// The file a run writes beside `fileName` until its first row.
std::string PendingFileName(const std::string& fileName);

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
  // header (behind a byte-order mark for UTF-8). False when the file cannot
  // be created; a header that cannot be written shows in WriteError().
  bool Open(const std::string& fileName, TOutputEncoding encoding = TOutputEncoding::Cp932);
  // Like Open, but the file is made beside `fileName` (PendingFileName) and
  // takes its name only when the first row is written or Publish() is
  // called: until then a file of that name stays as it was.
  bool OpenReplacing(const std::string& fileName, TOutputEncoding encoding = TOutputEncoding::Cp932);
  // The file of OpenReplacing has not taken its name yet.
  bool IsPending() const { return !pendingName_.empty(); }
  // Renames the pending file over `fileName`; false, with WriteError(), when
  // that fails. True when nothing is pending.
  bool Publish();
  // Closes and removes the pending file, leaving the file under `fileName`.
  void Discard();
  // Opens the file of an interrupted run to append to it: whatever follows
  // its first `length` bytes (a row its journal never vouched for) is cut
  // off. `checksum` is the journal's checksum of those bytes.
  bool Continue(const std::string& fileName, TOutputEncoding encoding, long long length, std::uint64_t checksum);
  // Writes one row through to the file, so a process that is killed later
  // still leaves every finished row on disk. False on a write error: the
  // file is cut back to the rows written whole before it, and every later
  // row is refused.
  bool WriteCsvRow(const FacilityRecord& record);
  // Puts the rows written so far on the disk (for the journal that vouches
  // for them); false, with WriteError(), when that fails.
  bool Sync();
  // The file's length after the last whole line, and the running checksum
  // (ChecksumOf in run_journal.h) of those bytes.
  long long CommittedBytes() const { return committedBytes_; }
  std::uint64_t Checksum() const { return checksum_; }
  // Closes the file; false when a write or the close itself failed.
  bool Close();
  // The errno of the first failed write or close, 0 while there is none.
  int WriteError() const { return writeError_; }

 private:
  bool WriteLine(const std::string& utf8Line);

  int fd_ = -1;
  std::string fileName_;
  std::string pendingName_;  // the file being written under a name of its own
  long long committedBytes_ = 0;  // the file's length after the last whole line
  std::uint64_t checksum_ = 0;
  int writeError_ = 0;
  TOutputEncoding encoding_ = TOutputEncoding::Cp932;
};

}  // namespace stf
