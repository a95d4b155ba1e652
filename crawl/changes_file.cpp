/*
 * Writes the changes file. WriteChangesFile puts the optional byte-order mark, the header and one
 * line per change into a TChangesOutput buffer and then closes it. TChangesOutput converts the
 * program's UTF-8 text, hands the buffer to the stream once it passes 1 MiB at a line end, and
 * keeps only the first error number, after which further writes are skipped. Row values go in
 * unconverted, while the kind names, the header and the changed-field text are converted to the
 * encoding the new table reports.
 */
#include "crawl/changes_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "text/cp932.h"

namespace stf {
namespace {

constexpr std::string_view KindColumnName = "変更";
constexpr std::string_view ChangedFieldsColumnName = "変更した項目";
// 1 MiB. The reserve adds 64 KiB on top, which leaves room for the line that crosses this
// threshold before it is flushed.
constexpr std::size_t BufferBytes = 1 << 20;

std::string_view KindName(TChangeKind kind) {
  switch (kind) {
    case TChangeKind::Added:
      return "追加";
    case TChangeKind::Removed:
      return "削除";
    case TChangeKind::Changed:
      return "変更";
  }
  // Reached only for a value outside the three kinds; it gives an empty name.
  return {};
}

// Each quote is doubled inside the surrounding quotes, so a"b becomes "a""b".
void AppendQuoted(std::string_view value, std::string& line) {
  line += '"';
  for (const char c : value) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

// Collects the file in a buffer and hands it to the stream in large pieces;
// the first failure is kept.
class TChangesOutput {
 public:
  TChangesOutput(const std::string& fileName, TOutputEncoding encoding)
      : file_(std::fopen(fileName.c_str(), "wbe"), &std::fclose), encoding_(encoding) {
    // Kept so that WriteChangesFile can report why the file could not be created.
    if (!file_) errorNumber_ = errno;
    buffer_.reserve(BufferBytes + 64 * 1024);
  }

  // Text of the program's own (UTF-8), in the file's encoding.
  std::string Encoded(std::string_view utf8) const {
    return encoding_ == TOutputEncoding::Cp932 ? Utf8ToCp932(utf8) : std::string(utf8);
  }

  std::string& Buffer() { return buffer_; }

  void EndLine() {
    buffer_ += "\r\n";
    // The buffer is flushed only at line ends.
    if (buffer_.size() >= BufferBytes) Flush();
  }

  // False with ErrorNumber() when anything failed, the close included.
  bool Close() {
    Flush();
    // The pointer is released first so the deleter does not close the stream a second time; a
    // close error is kept only if nothing failed earlier.
    if (file_ && std::fclose(file_.release()) != 0 && errorNumber_ == 0) errorNumber_ = errno;
    return errorNumber_ == 0;
  }
  int ErrorNumber() const { return errorNumber_; }

 private:
  void Flush() {
    // After an error the write is skipped but the buffer is still cleared, so memory stays bounded
    // for the rest of the changes.
    if (file_ && errorNumber_ == 0 && std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) {
      // A short write that leaves errno at 0 is recorded as EIO, so a failure never reads as
      // success.
      errorNumber_ = errno != 0 ? errno : EIO;
    }
    buffer_.clear();
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
  TOutputEncoding encoding_;
  std::string buffer_;
  int errorNumber_ = 0;
};

}  // namespace

std::string ChangesHeaderLine() {
  std::string line;
  AppendQuoted(KindColumnName, line);
  // `line += ','` yields `line`, so each later name is preceded by a comma.
  for (const std::string_view name : FacilityHeaderNames) AppendQuoted(name, line += ',');
  AppendQuoted(ChangedFieldsColumnName, line += ',');
  return line;
}

bool WriteChangesFile(const std::string& fileName, const TFacilityTable& oldTable, const TFacilityTable& newTable,
                      const TFacilityChanges& changes, int& errorNumber) {
  const TOutputEncoding encoding = newTable.Encoding();
  TChangesOutput output(fileName, encoding);
  if (output.ErrorNumber() != 0) {
    errorNumber = output.ErrorNumber();
    return false;
  }
  std::string& line = output.Buffer();
  if (encoding == TOutputEncoding::Utf8Bom) line += "\xEF\xBB\xBF";
  line += output.Encoded(ChangesHeaderLine());
  output.EndLine();
  // In the order of TChangeKind.
  const std::string kindNames[] = {output.Encoded(KindName(TChangeKind::Added)),
                                   output.Encoded(KindName(TChangeKind::Removed)),
                                   output.Encoded(KindName(TChangeKind::Changed))};
  for (const TFacilityChange& change : changes.changes) {
    const TFacilityRow row =
        change.kind == TChangeKind::Removed ? oldTable.Row(change.row) : newTable.Row(change.row);
    AppendQuoted(kindNames[static_cast<int>(change.kind)], line);
    for (const std::string_view value : row) AppendQuoted(value, line += ',');
    AppendQuoted(output.Encoded(ChangedFieldsText(change.changedFields)), line += ',');
    output.EndLine();
  }
  if (output.Close()) return true;
  errorNumber = output.ErrorNumber();
  // On failure the partly written file is removed, so no half file is left under the name.
  std::remove(fileName.c_str());
  return false;
}

}  // namespace stf
