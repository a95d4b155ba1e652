#include "crawl/facility_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/cp932.h"

namespace stf {
namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
// The header is well inside this many bytes; a file that is not ours is
// refused before the rest of it is read.
constexpr std::size_t HeadBytes = 64 * 1024;

std::string ReadProblem(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "ファイルがありません";
    case EACCES:
      return "読み取りが許可されていません";
    case EISDIR:
      return "フォルダです";
    default:
      return std::strerror(errorNumber);
  }
}

// Splits CSV records in place: a quoted value with doubled quotes is
// unescaped where it stands, so every value can view the buffer. In code
// page 932 no trail byte is a quote, comma, CR or LF, so the bytes split as
// they are.
class TCsvScanner {
 public:
  enum class TStep { Record, End, Malformed };

  TCsvScanner(char* begin, char* end) : begin_(begin), p_(begin), end_(end) {}

  // Appends the next record's values to `values`. Empty lines are skipped.
  TStep Next(std::vector<std::string_view>& values) {
    while (p_ < end_ && (*p_ == '\n' || (*p_ == '\r' && p_ + 1 < end_ && p_[1] == '\n'))) p_ += *p_ == '\r' ? 2 : 1;
    if (p_ == end_) return TStep::End;
    recordStart_ = p_;
    for (;;) {
      if (p_ == end_) {
        values.emplace_back();  // after a final comma
        return TStep::Record;
      }
      if (*p_ == '"') {
        if (!TakeQuoted(values)) return TStep::Malformed;
      } else {
        char* stop = p_;
        while (stop < end_ && *stop != ',' && *stop != '\r' && *stop != '\n') ++stop;
        values.emplace_back(p_, static_cast<std::size_t>(stop - p_));
        p_ = stop;
      }
      if (p_ == end_) return TStep::Record;
      switch (*p_++) {
        case ',':
          continue;
        case '\r':
          if (p_ < end_ && *p_ == '\n') ++p_;
          return TStep::Record;
        case '\n':
          return TStep::Record;
        default:
          return TStep::Malformed;  // text behind a closing quote
      }
    }
  }

  // The line (from 1) on which the last record began.
  std::size_t RecordLine() const {
    return 1 + static_cast<std::size_t>(std::count(static_cast<const char*>(begin_), recordStart_, '\n'));
  }

 private:
  bool TakeQuoted(std::vector<std::string_view>& values) {
    char* const value = p_ + 1;
    char* write = value;
    char* read = value;
    for (;;) {
      auto* quote = static_cast<char*>(std::memchr(read, '"', static_cast<std::size_t>(end_ - read)));
      if (!quote) return false;
      if (write != read) std::memmove(write, read, static_cast<std::size_t>(quote - read));
      write += quote - read;
      if (quote + 1 < end_ && quote[1] == '"') {
        *write++ = '"';
        read = quote + 2;
        continue;
      }
      values.emplace_back(value, static_cast<std::size_t>(write - value));
      p_ = quote + 1;
      return true;
    }
  }

  char* begin_;
  char* p_;
  char* end_;
  const char* recordStart_ = nullptr;
};

bool IsFacilityHeader(const std::vector<std::string_view>& values, TOutputEncoding encoding) {
  if (values.size() != FacilityFieldCount) return false;
  for (std::size_t k = 0; k < FacilityFieldCount; ++k) {
    const std::string_view name = FacilityHeaderNames[k];
    if (values[k] != (encoding == TOutputEncoding::Cp932 ? Utf8ToCp932(name) : std::string(name))) return false;
  }
  return true;
}

struct TOpenFile {
  explicit TOpenFile(const std::string& fileName) : fd(open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TOpenFile() {
    if (fd >= 0) close(fd);
  }
  TOpenFile(const TOpenFile&) = delete;
  TOpenFile& operator=(const TOpenFile&) = delete;
  const int fd;
};

// Appends up to `size` more bytes of the file to `out` (fewer at its end);
// false with errno on a read error.
bool ReadBytes(int fd, std::string& out, std::size_t size) {
  const std::size_t start = out.size();
  out.resize(start + size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, out.data() + start + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(start + done);
  return true;
}

}  // namespace

// Fills a table from one file; a friend of TFacilityTable.
class TFacilityTableReader {
 public:
  TFacilityTableReader(const std::string& fileName, TFacilityTable& table, std::string& errorText)
      : fileName_(fileName), table_(table), errorText_(errorText) {}

  TTableReadError Read(std::optional<TOutputEncoding> heldIn) {
    const TOpenFile file(fileName_);
    const int fd = file.fd;
    if (fd < 0) return Unreadable(errno);
    struct stat info {};
    if (fstat(fd, &info) != 0) return Unreadable(errno);
    if (S_ISDIR(info.st_mode)) return Unreadable(EISDIR);
    const auto fileSize = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));

    std::string bytes;
    bytes.reserve(fileSize);
    if (!ReadBytes(fd, bytes, std::min(fileSize, HeadBytes))) return Unreadable(errno);
    const bool utf8 = bytes.starts_with(Utf8ByteOrderMark);
    table_.fileEncoding_ = utf8 ? TOutputEncoding::Utf8Bom : TOutputEncoding::Cp932;
    if (!HasFacilityHeader(bytes, utf8 ? Utf8ByteOrderMark.size() : 0)) {
      errorText_ = fileName_ + " は Stayfetch の施設一覧の CSV ファイルではありません（1 行目の見出しが違います）。";
      return TTableReadError::NotFacilityFile;
    }
    if (!ReadBytes(fd, bytes, fileSize - bytes.size())) return Unreadable(errno);
    if (utf8) bytes.erase(0, Utf8ByteOrderMark.size());

    table_.encoding_ = heldIn.value_or(table_.fileEncoding_);
    if (table_.encoding_ != table_.fileEncoding_) {
      bytes = table_.encoding_ == TOutputEncoding::Cp932 ? Utf8ToCp932(bytes) : Cp932ToUtf8(bytes);
    }
    table_.bytes_ = std::make_unique<std::string>(std::move(bytes));
    return SplitRows();
  }

 private:
  TTableReadError Unreadable(int errorNumber) {
    errorText_ = fileName_ + " を読み込めませんでした（" + ReadProblem(errorNumber) + "）。";
    return TTableReadError::Unreadable;
  }

  TTableReadError Malformed(std::size_t line, const std::string& problem) {
    errorText_ = fileName_ + " の " + std::to_string(line) + " 行目が施設一覧の形式になっていません（" + problem + "）。";
    return TTableReadError::Malformed;
  }

  // The first record of the file's head, scanned in a copy so that the
  // head stays as read.
  bool HasFacilityHeader(const std::string& head, std::size_t start) const {
    std::string copy = head.substr(start);
    TCsvScanner scanner(copy.data(), copy.data() + copy.size());
    std::vector<std::string_view> values;
    return scanner.Next(values) == TCsvScanner::TStep::Record && IsFacilityHeader(values, table_.fileEncoding_);
  }

  TTableReadError SplitRows() {
    std::string& bytes = *table_.bytes_;
    std::vector<std::string_view>& values = table_.values_;
    values.clear();
    // One record a line in files this program writes: reserving for that
    // spares the copies of a growing vector, the largest part of the memory.
    values.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n') + 1) * FacilityFieldCount);
    TCsvScanner scanner(bytes.data(), bytes.data() + bytes.size());
    std::vector<std::string_view> header;
    scanner.Next(header);
    for (;;) {
      const std::size_t before = values.size();
      const TCsvScanner::TStep step = scanner.Next(values);
      if (step == TCsvScanner::TStep::End) break;
      if (step == TCsvScanner::TStep::Malformed) return Malformed(scanner.RecordLine(), "引用符の使い方が正しくありません");
      const std::size_t count = values.size() - before;
      if (count != FacilityFieldCount) {
        return Malformed(scanner.RecordLine(), "値が " + std::to_string(count) + " 個あります。30 個のはずです");
      }
    }
    return TTableReadError::None;
  }

  const std::string& fileName_;
  TFacilityTable& table_;
  std::string& errorText_;
};

TTableReadError ReadFacilityTable(const std::string& fileName, std::optional<TOutputEncoding> heldIn,
                                  TFacilityTable& table, std::string& errorText) {
  table = TFacilityTable();
  return TFacilityTableReader(fileName, table, errorText).Read(heldIn);
}

}  // namespace stf
