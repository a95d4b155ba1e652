#include "crawl/csv_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "crawl/run_journal.h"
#include "crawl/write_all.h"
#include "text/cp932.h"

namespace stf {

const std::array<std::string_view, FacilityFieldCount> FacilityHeaderNames = {
    "施設ID",       "施設名",       "紹介文",       "分類エリア",        "郵便番号",
    "住所",         "TEL",          "FAX",          "交通アクセス",      "駐車場",
    "チェックイン", "チェックアウト", "総部屋数",   "館内設備",          "部屋設備・備品",
    "特典",         "食事場所",     "風呂",         "カード",            "条件・注意事項",
    "キャンセルポリシー", "連絡なしの不泊について", "バリアフリー対応", "その他", "新型コロナ対策",
    "最安料金",     "評価平均",     "お客様の声件数", "お客様の声ページURL", "詳細ページURL",
};

namespace {

const std::string Utf8ByteOrderMark = "\xEF\xBB\xBF";

// A NUL byte a page carried is no text: spreadsheet programs and most CSV
// readers end the field or the file there, so it never reaches the file.
template <typename Fields>
std::string QuotedLine(const Fields& fields) {
  std::string line;
  for (const auto& field : fields) {
    if (!line.empty()) line += ',';
    line += '"';
    for (const char c : field) {
      if (c == '\0') continue;
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

}  // namespace

std::string PendingFileName(const std::string& fileName) { return fileName + ".stayfetch-new"; }

std::string FormatCsvRow(const FacilityRecord& record) { return QuotedLine(record); }

std::string CsvHeaderLine() { return QuotedLine(FacilityHeaderNames); }

TCsvWriter::~TCsvWriter() { Close(); }

bool TCsvWriter::Open(const std::string& fileName, TOutputEncoding encoding) {
  Close();
  pendingName_.clear();
  fileName_ = fileName;
  encoding_ = encoding;
  committedBytes_ = 0;
  checksum_ = ChecksumStart;
  writeError_ = 0;
  fd_ = open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  WriteLine(encoding_ == TOutputEncoding::Utf8Bom ? Utf8ByteOrderMark + CsvHeaderLine() : CsvHeaderLine());
  return true;
}

bool TCsvWriter::OpenReplacing(const std::string& fileName, TOutputEncoding encoding) {
  if (!Open(PendingFileName(fileName), encoding)) return false;
  fileName_ = fileName;
  pendingName_ = PendingFileName(fileName);
  return true;
}

bool TCsvWriter::Publish() {
  if (pendingName_.empty()) return true;
  if (writeError_ != 0) return false;
  if (std::rename(pendingName_.c_str(), fileName_.c_str()) != 0) {
    writeError_ = errno;
    return false;
  }
  pendingName_.clear();
  return true;
}

void TCsvWriter::Discard() {
  if (pendingName_.empty()) return;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  std::remove(pendingName_.c_str());
  pendingName_.clear();
}

bool TCsvWriter::Continue(const std::string& fileName, TOutputEncoding encoding, long long length,
                          std::uint64_t checksum) {
  Close();
  pendingName_.clear();
  fileName_ = fileName;
  encoding_ = encoding;
  committedBytes_ = length;
  checksum_ = checksum;
  writeError_ = 0;
  fd_ = open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  if (ftruncate(fd_, static_cast<off_t>(length)) != 0 || lseek(fd_, 0, SEEK_END) < 0) writeError_ = errno;
  return true;
}

bool TCsvWriter::Sync() {
  if (fd_ < 0 || writeError_ != 0) return false;
  if (fdatasync(fd_) == 0) return true;
  writeError_ = errno;
  return false;
}

// The earlier file under the name is replaced only now that a row is ready:
// a run that writes none leaves it as it was.
bool TCsvWriter::WriteCsvRow(const FacilityRecord& record) { return Publish() && WriteLine(FormatCsvRow(record)); }

// Each line goes straight to the file (no buffer that could fail later). A
// full disk can take part of a line; cutting the file back to the last whole
// line keeps a reader from taking that part for a row.
bool TCsvWriter::WriteLine(const std::string& utf8Line) {
  if (fd_ < 0 || writeError_ != 0) return false;
  const std::string bytes =
      (encoding_ == TOutputEncoding::Utf8Bom ? RepairedUtf8(utf8Line) : Utf8ToCp932(utf8Line)) + "\r\n";
  writeError_ = WriteAll(fd_, bytes);
  if (writeError_ != 0) {
    if (ftruncate(fd_, static_cast<off_t>(committedBytes_)) == 0) {
      lseek(fd_, static_cast<off_t>(committedBytes_), SEEK_SET);
    }
    return false;
  }
  committedBytes_ += static_cast<long long>(bytes.size());
  checksum_ = ChecksumOf(bytes.data(), bytes.size(), checksum_);
  return true;
}

bool TCsvWriter::Close() {
  if (fd_ >= 0) {
    if (close(fd_) != 0 && writeError_ == 0) writeError_ = errno;
    fd_ = -1;
  }
  return writeError_ == 0;
}

}  // namespace stf
