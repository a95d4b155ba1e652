#pragma once
// What changed between two facility tables: the facilities added, removed
// and changed, matched by their key.
#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

#include "crawl/facility_table.h"

namespace stf {

enum class TChangeKind { Added, Removed, Changed };

struct TFacilityChange {
  TChangeKind kind = TChangeKind::Added;
  // The row in the new table; in the old one for Removed.
  std::size_t row = 0;
  std::bitset<FacilityFieldCount> changedFields;  // Changed only
};

struct TFacilityChanges {
  // The new table's facilities in its order, then the removed ones in the
  // old table's order.
  std::vector<TFacilityChange> changes;
  std::size_t added = 0;
  std::size_t removed = 0;
  std::size_t changed = 0;
};

// A facility is known by its 施設ID, a row without one by its detail page
// address (詳細ページURL), and a row with neither by all its values. A
// facility listed twice in a table counts once, as its first row. Both
// tables must hold their values in one encoding (ReadFacilityTable's
// `heldIn`); when the files had different ones, a character only UTF-8 can
// hold equals the "?" code page 932 wrote for it.
TFacilityChanges CompareFacilityTables(const TFacilityTable& oldTable, const TFacilityTable& newTable);

// The header names of the changed fields in column order, joined by "、"
// (UTF-8), e.g. "TEL、最安料金".
std::string ChangedFieldsText(const std::bitset<FacilityFieldCount>& changedFields);

}  // namespace stf
