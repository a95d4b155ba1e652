#pragma once
// The journal of a run, kept beside its CSV file as "<csv>.stayfetch-run",
// from which an interrupted run continues. One record per line (UTF-8, LF,
// fields separated by tabs), appended and flushed to the disk after the CSV
// bytes it vouches for:
//
//   stayfetch-run 1                  format and version
//   encoding  cp932|utf8-bom         the CSV's encoding
//   site      <hosts>                the site (SiteIdentity in site_config.h)
//   mode      prefecture|detail      the selection mode
//   target    <name,site path>       one per target, in run order; a tab,
//                                    line break or backslash in it is
//                                    written as a backslash and t, n, r or
//                                    a backslash
//   csv       <length> <checksum>    the header is on disk
//   page      <target> <page>        a result page is being walked
//   row       <target> <page> <length> <checksum> <occurrence> <facility> [blank]
//                                    the row of the facility's <occurrence>th
//                                    listing (from 1) in the target is on disk;
//                                    "blank": it lacks the name or the address
//   miss      <target> <url> <reason>
//                                    a result page or a facility page could
//                                    not be fetched (for the reader of the
//                                    file: a continued run walks every target
//                                    without "done" again)
//   done      <target>               the target was walked to its end with
//                                    nothing missing
//
// A run that replaces an earlier file writes its CSV beside it until the
// first row (csv_writer.h): its journal has neither a "csv" nor a "row"
// record until then, and vouches for no file.
//
// <length> is the CSV's size in bytes after the record's row, <checksum> the
// FNV-1a 64 (hex) of those bytes: a CSV shorter than the last record, or
// with other bytes before that length, was changed outside the run. A line
// without its line feed was cut by a kill and does not count; CSV bytes
// after the last record's length belong to a row the journal never
// vouched for and are cut off when the run continues.
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "crawl/output_encoding.h"

namespace stf {

// What a run is for: a journal continues only the same run.
struct TJournalHead {
  TOutputEncoding encoding = TOutputEncoding::Cp932;
  std::string site;
  bool prefectureMode = true;
  std::vector<std::string> targets;
  bool operator==(const TJournalHead&) const = default;
};

// What a journal says about its run.
struct TJournalState {
  TJournalHead head;
  std::set<std::size_t> finishedTargets;
  // (target index, occurrence, facility key): a site may list a facility
  // twice, and a run writes it twice.
  std::set<std::tuple<std::size_t, int, std::string>> completeFacilities;
  std::size_t rows = 0;
  std::size_t rowsWithoutNameOrAddress = 0;
  bool vouchesForFile = false;  // a "csv" or "row" record was written
  std::size_t lastTarget = 0;  // the position reached
  int lastPage = 0;
  long long csvLength = 0;
  std::uint64_t csvChecksum = 0;
  long long journalLength = 0;  // the bytes of its whole lines
};

std::string JournalFileName(const std::string& csvFile);

// The running FNV-1a 64 checksum of a byte stream.
std::uint64_t ChecksumOf(const char* data, std::size_t size, std::uint64_t running);
inline constexpr std::uint64_t ChecksumStart = 0xcbf29ce484222325ULL;

enum class TJournalCheck { Matches, Missing, Unreadable, OtherTargets, OtherEncoding, OtherSite, CsvChanged };

// Reads the journal beside `csvFile` into `state` and checks it against the
// run `head` describes and against the CSV file.
TJournalCheck CheckJournal(const std::string& csvFile, const TJournalHead& head, TJournalState& state);

// Why the journal `journalFile` cannot be continued, in words for the user
// ("" for Matches).
std::string JournalCheckText(TJournalCheck check, const std::string& journalFile);

class TRunJournal {
 public:
  TRunJournal() = default;
  ~TRunJournal();
  TRunJournal(const TRunJournal&) = delete;
  TRunJournal& operator=(const TRunJournal&) = delete;

  // Starts the journal of a new run (replacing any); it vouches for a CSV
  // file from RecordCsv or the first RecordRow on.
  bool Create(const std::string& fileName, const TJournalHead& head);
  // Continues the journal `state` was read from, without its torn last line.
  bool Continue(const std::string& fileName, const TJournalState& state);

  // The CSV file's first `csvLength` bytes (the header) are on the disk.
  bool RecordCsv(long long csvLength, std::uint64_t csvChecksum);
  bool RecordPage(std::size_t target, int page);
  bool RecordRow(std::size_t target, int page, int occurrence, const std::string& facility, long long csvLength,
                 std::uint64_t csvChecksum, bool withoutNameOrAddress);
  bool RecordMiss(std::size_t target, const std::string& url, const std::string& reason);
  bool RecordTargetDone(std::size_t target);
  // Closes and deletes the file: the run is complete.
  bool Remove();

  bool IsOpen() const { return fd_ >= 0; }
  // The errno of the first failed write, 0 while there is none.
  int WriteError() const { return writeError_; }

 private:
  bool Append(const std::string& line);

  std::string fileName_;
  int fd_ = -1;
  int writeError_ = 0;
};

}  // namespace stf
