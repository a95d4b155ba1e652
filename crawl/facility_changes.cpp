/*
 * Compares an old and a new facility table. TValueRule supplies the key that matches rows across
 * the two tables and the test for equal values. It narrows both to code page 932 when one file
 * could not hold every character. CompareFacilityTables first indexes the first old row of each
 * key. It then walks the new table, recording Added rows and Changed rows with their differing
 * fields, and finally appends the unmatched old rows as Removed. ChangedFieldsText turns one row's
 * field bitset into text.
 */
#include "crawl/facility_changes.h"

#include <unordered_map>
#include <unordered_set>

#include "text/cp932.h"

namespace stf {
namespace {

// Values compared across the two files. `narrowed` when the values are
// UTF-8 but one file was code page 932: there a character code page 932
// lacks was written as "?", so both sides are compared as code page 932
// would hold them.
class TValueRule {
 public:
  explicit TValueRule(bool narrowed) : narrowed_(narrowed) {}

  bool Same(std::string_view a, std::string_view b) const {
    return a == b || (narrowed_ && Utf8ToCp932(a) == Utf8ToCp932(b));
  }
  // The prefixes keep an id, an address and a whole row of the same text from colliding. The
  // '\x1F' after each value keeps ("ab","c") apart from ("a","bc").
  std::string KeyOf(TFacilityRow row) const {
    std::string key;
    if (!row[FacilityField::Id].empty()) {
      key = "i" + std::string(row[FacilityField::Id]);
    } else if (!row[FacilityField::DetailUrl].empty()) {
      key = "u" + std::string(row[FacilityField::DetailUrl]);
    } else {
      key = "r";
      for (const std::string_view value : row) (key += value) += '\x1F';
    }
    return narrowed_ ? Utf8ToCp932(key) : key;
  }

 private:
  bool narrowed_;
};

}  // namespace

TFacilityChanges CompareFacilityTables(const TFacilityTable& oldTable, const TFacilityTable& newTable) {
  // Narrowing applies only when the tables hold UTF-8 values and at least one file was written in
  // code page 932.
  const TValueRule rule(newTable.Encoding() == TOutputEncoding::Utf8Bom &&
                        (oldTable.FileEncoding() == TOutputEncoding::Cp932 ||
                         newTable.FileEncoding() == TOutputEncoding::Cp932));
  // The old table's first rows, in order, and where each key's first row stands among them.
  std::vector<std::size_t> oldFirstRows;
  std::unordered_map<std::string, std::size_t> oldFirstByKey;
  oldFirstByKey.reserve(oldTable.RowCount());
  for (std::size_t row = 0; row < oldTable.RowCount(); ++row) {
    // try_emplace keeps the first row of a repeated key. The stored number indexes both
    // oldFirstRows and oldMatched.
    if (oldFirstByKey.try_emplace(rule.KeyOf(oldTable.Row(row)), oldFirstRows.size()).second) {
      oldFirstRows.push_back(row);
    }
  }

  TFacilityChanges result;
  std::vector<bool> oldMatched(oldFirstRows.size(), false);
  std::unordered_set<std::string> newKeys;
  newKeys.reserve(newTable.RowCount());
  for (std::size_t row = 0; row < newTable.RowCount(); ++row) {
    std::string key = rule.KeyOf(newTable.Row(row));
    const auto old = oldFirstByKey.find(key);
    // The lookup runs before the key is moved into the set. A repeated new key is skipped after
    // its first row.
    if (!newKeys.insert(std::move(key)).second) continue;
    if (old == oldFirstByKey.end()) {
      result.changes.push_back({TChangeKind::Added, row, {}});
      ++result.added;
      continue;
    }
    oldMatched[old->second] = true;
    const TFacilityRow before = oldTable.Row(oldFirstRows[old->second]);
    const TFacilityRow after = newTable.Row(row);
    std::bitset<FacilityFieldCount> changedFields;
    for (std::size_t k = 0; k < FacilityFieldCount; ++k) changedFields[k] = !rule.Same(before[k], after[k]);
    if (changedFields.any()) {
      result.changes.push_back({TChangeKind::Changed, row, changedFields});
      ++result.changed;
    }
  }
  // Removed rows come after every new-table change, in old-table order.
  for (std::size_t i = 0; i < oldFirstRows.size(); ++i) {
    if (oldMatched[i]) continue;
    result.changes.push_back({TChangeKind::Removed, oldFirstRows[i], {}});
    ++result.removed;
  }
  return result;
}

std::string ChangedFieldsText(const std::bitset<FacilityFieldCount>& changedFields) {
  std::string text;
  for (std::size_t k = 0; k < FacilityFieldCount; ++k) {
    if (!changedFields[k]) continue;
    if (!text.empty()) text += "、";
    text += FacilityHeaderNames[k];
  }
  return text;
}

}  // namespace stf
