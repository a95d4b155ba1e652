#pragma once
// Reading back a facility CSV file this program wrote: the thirty-column
// header, then one row of thirty values per facility. The encoding comes
// from the file's start: UTF-8 behind a byte-order mark, code page 932
// otherwise. Values are read as RFC 4180 (quoted or bare, doubled quotes,
// CR LF or LF), so a file a spreadsheet saved again still reads.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crawl/facility_record.h"
#include "crawl/output_encoding.h"

namespace stf {

using TFacilityRow = std::span<const std::string_view, FacilityFieldCount>;

// The rows of one file. The values view the table's own copy of the file's
// bytes, held in one encoding (Encoding()); moving the table keeps them valid.
class TFacilityTable {
 public:
  // The encoding of the values; FileEncoding() when the table was read as is.
  TOutputEncoding Encoding() const { return encoding_; }
  // The encoding the file itself was written in.
  TOutputEncoding FileEncoding() const { return fileEncoding_; }
  std::size_t RowCount() const { return values_.size() / FacilityFieldCount; }
  // Row 0 is the first facility after the header.
  TFacilityRow Row(std::size_t row) const {
    return TFacilityRow(values_.data() + row * FacilityFieldCount, FacilityFieldCount);
  }

 private:
  friend class TFacilityTableReader;

  TOutputEncoding encoding_ = TOutputEncoding::Cp932;
  TOutputEncoding fileEncoding_ = TOutputEncoding::Cp932;
  std::unique_ptr<std::string> bytes_;
  std::vector<std::string_view> values_;
};

enum class TTableReadError {
  None,
  Unreadable,       // the file cannot be opened or read
  NotFacilityFile,  // its first line is not the facility header
  Malformed,        // a row is not thirty values, or a quote is not closed
};

// Reads `fileName` into `table`. With `heldIn` the values are converted to
// that encoding when the file has the other one, so two files can be
// compared byte for byte. On an error `errorText` says what is wrong with
// which file, in words for the user.
TTableReadError ReadFacilityTable(const std::string& fileName, std::optional<TOutputEncoding> heldIn,
                                  TFacilityTable& table, std::string& errorText);

}  // namespace stf
