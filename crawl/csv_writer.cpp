#include "crawl/csv_writer.h"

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

template <typename Fields>
std::string QuotedLine(const Fields& fields) {
  std::string line;
  for (const auto& field : fields) {
    if (!line.empty()) line += ',';
    line += '"';
    for (const char c : field) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

}  // namespace

std::string FormatCsvRow(const FacilityRecord& record) { return QuotedLine(record); }

std::string CsvHeaderLine() { return QuotedLine(FacilityHeaderNames); }

TCsvWriter::~TCsvWriter() { Close(); }

bool TCsvWriter::Open(const std::string& fileName) {
  Close();
  file_ = std::fopen(fileName.c_str(), "wb");
  if (!file_) return false;
  WriteLine(CsvHeaderLine());
  return true;
}

void TCsvWriter::WriteCsvRow(const FacilityRecord& record) { WriteLine(FormatCsvRow(record)); }

void TCsvWriter::WriteLine(const std::string& utf8Line) {
  if (!file_) return;
  const std::string bytes = Utf8ToCp932(utf8Line) + "\r\n";
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  std::fflush(file_);
}

void TCsvWriter::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace stf
