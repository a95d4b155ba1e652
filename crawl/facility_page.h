#pragma once
// Reading a facility's detail page into a FacilityRecord: the id from the
// address, the marked lines (name, description, area, rating, reviews) and
// the facility-data table by its labels.
#include <string>
#include <string_view>

#include "crawl/facility_record.h"
#include "crawl/page_lines.h"
#include "crawl/stop_signal.h"

namespace stf {

// The field (5 to 23) a facility-data label fills, -1 for any other text.
int FindLabelColumn(std::string_view label);

// The last path segment of the detail address up to its first "_", or empty.
std::string FacilityIdOf(const std::string& detailAddress);

// The record of one detail page; field 24 (infection measures) is left to
// the caller. The scan ends after その他 or on the stop request. Its text keeps
// `characters`.
FacilityRecord ReadFacilityPage(const TPageLines& lines, const std::string& detailAddress, const std::string& price,
                                const std::string& domain, const TStopSignal& stop, TLineCharacters characters);

// The address of the facility's infection-measures script:
// "https://" + staticHost + "/share/actionvirus/" + folder + "/" + id + ".js",
// the folder being 1 + the first digit of a five-digit id, 1 + the first two
// of a six-digit id, 1 otherwise. Empty when those digits are not a number.
std::string InfectionMeasuresAddress(const std::string& staticHost, const std::string& id);

// The script's first line names "antiCovid".
bool ListsInfectionMeasures(const TPageLines& scriptLines);

}  // namespace stf
