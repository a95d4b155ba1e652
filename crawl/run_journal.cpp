/*
 * Keeps a tab-separated, line-based journal next to the CSV so that an interrupted run can be
 * continued. TRunJournal writes it. Create truncates the file and writes the format line and the
 * head. Continue reopens an existing journal and cuts it to the length that was read, and every
 * record goes through Append, which syncs it to disk before returning. CheckJournal reads the
 * journal back through ReadJournal and ReadRecord into a TJournalState. It then compares that head
 * with the current run's and checks that the CSV's first csvLength bytes still give the recorded
 * checksum.
 */
#include "crawl/run_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "crawl/write_all.h"

namespace stf {
namespace {

// Must be the first line; a file that starts otherwise is reported as Unreadable.
constexpr std::string_view FormatLine = "stayfetch-run\t1";

// Sixteen lower-case hex digits with leading zeros, read back in base 16 by ReadRecord.
std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The tab-separated fields of a line; empty fields are kept.
std::vector<std::string> FieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  while (true) {
    const std::size_t tab = line.find('\t', from);
    // A line without tabs gives one field; "a\t\tb" gives "a", "" and "b", and a trailing tab adds
    // a final empty field.
    fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return fields;
    from = tab + 1;
  }
}

// Names come from the site's map pages: a tab or a line break in one must
// not split the record.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      // The backslash itself is doubled so Unescaped can tell an escape from a literal backslash.
      case '\\':
        escaped += "\\\\";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string Unescaped(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that is the last character is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    const char next = text[++i];
    // Any other escaped character stands for itself, so a doubled backslash gives one.
    plain += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return plain;
}

// Fails on empty text, trailing characters or overflow; errno is cleared first because strtoull
// sets it only on error.
bool ToNumber(const std::string& text, unsigned long long& value, int base = 10) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text.c_str(), &end, base);
  return errno == 0 && end && *end == '\0';
}

// One record into `state`; false when the line is not a record of this format.
bool ReadRecord(const std::vector<std::string>& fields, TJournalState& state) {
  // fields[0] always exists, since FieldsOf returns at least one field.
  const std::string& kind = fields[0];
  unsigned long long a = 0, b = 0, c = 0, d = 0;
  if (kind == "encoding" && fields.size() == 2) {
    const auto encoding = ParseOutputEncoding(fields[1]);
    if (!encoding) return false;
    state.head.encoding = *encoding;
    return true;
  }
  if (kind == "mode" && fields.size() == 2 && (fields[1] == "prefecture" || fields[1] == "detail")) {
    state.head.prefectureMode = fields[1] == "prefecture";
    return true;
  }
  if (kind == "site" && fields.size() == 2) {
    state.head.site = Unescaped(fields[1]);
    return true;
  }
  if (kind == "target" && fields.size() == 2) {
    state.head.targets.push_back(Unescaped(fields[1]));
    return true;
  }
  // A csv record vouches for the CSV's length and checksum even before any row has been written.
  if (kind == "csv" && fields.size() == 3 && ToNumber(fields[1], a) && ToNumber(fields[2], b, 16)) {
    state.csvLength = static_cast<long long>(a);
    state.csvChecksum = b;
    state.vouchesForFile = true;
    return true;
  }
  // A miss record is checked for its shape but adds nothing to the state.
  if (kind == "miss" && fields.size() == 4 && ToNumber(fields[1], a)) return true;
  if (kind == "page" && fields.size() == 3 && ToNumber(fields[1], a) && ToNumber(fields[2], b)) {
    // Page and row records overwrite the position, so the last one read says where the run stood.
    state.lastTarget = a;
    state.lastPage = static_cast<int>(b);
    return true;
  }
  unsigned long long occurrence = 0;
  // Seven fields, or eight with the literal "blank" marker that RecordRow appends for a row
  // lacking a name or address.
  if (kind == "row" && (fields.size() == 7 || (fields.size() == 8 && fields[7] == "blank")) &&
      ToNumber(fields[1], a) && ToNumber(fields[2], b) && ToNumber(fields[3], c) && ToNumber(fields[4], d, 16) &&
      ToNumber(fields[5], occurrence)) {
    state.lastTarget = a;
    state.lastPage = static_cast<int>(b);
    state.csvLength = static_cast<long long>(c);
    state.csvChecksum = d;
    state.vouchesForFile = true;
    state.completeFacilities.emplace(a, static_cast<int>(occurrence), fields[6]);
    ++state.rows;
    if (fields.size() == 8) ++state.rowsWithoutNameOrAddress;
    return true;
  }
  if (kind == "done" && fields.size() == 2 && ToNumber(fields[1], a)) {
    state.finishedTargets.insert(a);
    return true;
  }
  return false;
}

// False when the file cannot be read whole: a folder or a device in the
// journal's place is no journal, and reading one must not throw.
bool ReadWholeFile(const std::string& fileName, std::string& text) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return false;
  std::ifstream file(fileName, std::ios::binary | std::ios::ate);
  // After opening at the end, tellg gives the size; a failed open gives -1 and the read is
  // refused.
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (size < 0) return false;
  text.assign(static_cast<std::size_t>(size), '\0');
  file.seekg(0);
  return static_cast<bool>(file.read(text.data(), size));
}

// Only lines ended by their line feed count: the last one may have been cut
// by a kill while it was written.
bool ReadJournal(const std::string& fileName, TJournalState& state) {
  std::string text;
  // Reset first, so a failed read never leaves records from an earlier journal in the state.
  state = TJournalState{};
  if (!ReadWholeFile(fileName, text)) return false;
  std::size_t from = 0;
  bool first = true;
  // Text after the last line feed is never read, so a half-written final record is ignored instead
  // of failing the whole read.
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string line = text.substr(from, end - from);
    if (first) {
      if (line != FormatLine) return false;
      first = false;
    } else {
      if (!ReadRecord(FieldsOf(line), state)) return false;
    }
    // Ends at the byte after the last complete line, the length Continue later truncates the file
    // to.
    state.journalLength = static_cast<long long>(end + 1);
  }
  // A journal without any target record counts as unreadable.
  return !state.head.targets.empty();
}

// The CSV still holds, in its first csvLength bytes, what the journal vouched for.
bool CsvMatches(const std::string& csvFile, const TJournalState& state) {
  std::ifstream file(csvFile, std::ios::binary);
  if (!file) return false;
  std::uint64_t checksum = ChecksumStart;
  long long left = state.csvLength;
  char buffer[65536];
  while (left > 0) {
    file.read(buffer, static_cast<std::streamsize>(std::min<long long>(left, sizeof buffer)));
    const std::streamsize count = file.gcount();
    // A CSV shorter than csvLength fails here.
    if (count <= 0) return false;
    checksum = ChecksumOf(buffer, static_cast<std::size_t>(count), checksum);
    left -= count;
  }
  // Bytes beyond csvLength are not checked, so rows appended after the recorded point do not
  // affect the match.
  return checksum == state.csvChecksum;
}

}  // namespace

std::string JournalFileName(const std::string& csvFile) { return csvFile + ".stayfetch-run"; }

// Each byte is XORed into the running value, which is then multiplied by a fixed constant modulo
// 2^64; passing the previous result as `running` lets CsvMatches checksum the CSV in chunks.
std::uint64_t ChecksumOf(const char* data, std::size_t size, std::uint64_t running) {
  for (std::size_t i = 0; i < size; ++i) {
    running ^= static_cast<unsigned char>(data[i]);
    running *= 0x100000001b3ULL;
  }
  return running;
}

TJournalCheck CheckJournal(const std::string& csvFile, const TJournalHead& head, TJournalState& state) {
  const std::string fileName = JournalFileName(csvFile);
  // Only existence is tested here, so a journal that exists but cannot be read is reported as
  // Unreadable, not Missing.
  if (access(fileName.c_str(), F_OK) != 0) return TJournalCheck::Missing;
  if (!ReadJournal(fileName, state)) return TJournalCheck::Unreadable;
  // A run that never replaced the file left nothing to continue in it.
  if (!state.vouchesForFile) return TJournalCheck::Missing;
  // The head fields are compared in this order, so the first difference decides the answer;
  // targets must match in the same order.
  if (state.head.encoding != head.encoding) return TJournalCheck::OtherEncoding;
  if (state.head.site != head.site) return TJournalCheck::OtherSite;
  if (state.head.prefectureMode != head.prefectureMode || state.head.targets != head.targets) {
    return TJournalCheck::OtherTargets;
  }
  if (!CsvMatches(csvFile, state)) return TJournalCheck::CsvChanged;
  return TJournalCheck::Matches;
}

std::string JournalCheckText(TJournalCheck check, const std::string& journalFile) {
  switch (check) {
    case TJournalCheck::Matches:
      return {};
    case TJournalCheck::Missing:
      return "前回の取得の記録がありません。";
    case TJournalCheck::Unreadable:
      return "前回の取得の記録 " + journalFile + " を読めません。";
    case TJournalCheck::OtherTargets:
      return "前回の取得は別の取得対象のものです。";
    case TJournalCheck::OtherEncoding:
      return "前回の取得は別の文字コードで出力しています。";
    case TJournalCheck::OtherSite:
      return "前回の取得は別のサイトから取得しています。";
    case TJournalCheck::CsvChanged:
      return "出力ファイルが前回の取得の後に変更されています。";
  }
  // Reached only for a value outside the enumeration.
  return {};
}

TRunJournal::~TRunJournal() {
  if (fd_ >= 0) close(fd_);
}

bool TRunJournal::Create(const std::string& fileName, const TJournalHead& head) {
  fileName_ = fileName;
  // O_TRUNC replaces any earlier journal under that name; the 0666 mode is narrowed by the process
  // umask.
  fd_ = open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    writeError_ = errno;
    return false;
  }
  // The head's last line has no line feed because Append adds one.
  std::string text = std::string(FormatLine) + "\n";
  text += "encoding\t" + std::string(OutputEncodingName(head.encoding)) + "\n";
  text += "site\t" + Escaped(head.site) + "\n";
  text += std::string("mode\t") + (head.prefectureMode ? "prefecture" : "detail");
  // ReadJournal requires at least one target line, so a head with no targets yields a journal that
  // reads back as Unreadable.
  for (const std::string& target : head.targets) text += "\ntarget\t" + Escaped(target);
  return Append(text);
}

bool TRunJournal::RecordCsv(long long csvLength, std::uint64_t csvChecksum) {
  return Append("csv\t" + std::to_string(csvLength) + "\t" + Hex(csvChecksum));
}

bool TRunJournal::Continue(const std::string& fileName, const TJournalState& state) {
  fileName_ = fileName;
  // Without O_CREAT the journal must already exist. Truncating to journalLength drops any cut-off
  // line past the last complete record, and since O_APPEND is not used, the seek places later
  // records after it.
  fd_ = open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(state.journalLength)) != 0 ||
      lseek(fd_, 0, SEEK_END) < 0) {
    writeError_ = errno;
    return false;
  }
  return true;
}

bool TRunJournal::RecordPage(std::size_t target, int page) {
  return Append("page\t" + std::to_string(target) + "\t" + std::to_string(page));
}

bool TRunJournal::RecordRow(std::size_t target, int page, int occurrence, const std::string& facility,
                            long long csvLength, std::uint64_t csvChecksum, bool withoutNameOrAddress) {
  return Append("row\t" + std::to_string(target) + "\t" + std::to_string(page) + "\t" + std::to_string(csvLength) +
                "\t" + Hex(csvChecksum) + "\t" + std::to_string(occurrence) + "\t" + facility +
                (withoutNameOrAddress ? "\tblank" : ""));
}

bool TRunJournal::RecordMiss(std::size_t target, const std::string& url, const std::string& reason) {
  return Append("miss\t" + std::to_string(target) + "\t" + Escaped(url) + "\t" + Escaped(reason));
}

bool TRunJournal::RecordTargetDone(std::size_t target) { return Append("done\t" + std::to_string(target)); }

bool TRunJournal::Remove() {
  // With fd_ at -1, every later Append fails without writing.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return std::remove(fileName_.c_str()) == 0;
}

// A record is on the disk before the run goes on: the journal never claims
// less than the CSV holds by more than the row being written.
bool TRunJournal::Append(const std::string& line) {
  // After one failed record, no later record is written, and the first error stays in writeError_.
  if (fd_ < 0 || writeError_ != 0) return false;
  writeError_ = WriteAll(fd_, line + "\n");
  if (writeError_ != 0) return false;
  // The record is on disk before Append returns; a failed sync is kept like a failed write.
  if (fdatasync(fd_) != 0) {
    writeError_ = errno;
    return false;
  }
  return true;
}

}  // namespace stf
